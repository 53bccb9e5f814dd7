"""Loopback test broker: the platform's HTTP and WebSocket ends for tests and the demo run."""
