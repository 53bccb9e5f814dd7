#pragma once

#include <functional>
#include <map>
#include <string>

namespace F2 {

// A small client over the request manager: a GET whose body arrives as text, the upload of
// one file as a multipart form, and the main host's cookies. Keeps no state.
//
// Threads: any thread may call; callbacks run on the worker that finished the exchange, or at
// once on the calling thread for a GET answered from the disk cache and for an upload whose
// file cannot be opened.
class MVNetwork {
public:
    virtual ~MVNetwork() = default;

    // The body text of a successful answer; an error status or a failed transfer gives an
    // empty text (an error page is never taken for content).
    void getRequest(std::string url, std::function<void(std::string)> callback,
                    const std::map<std::string, std::string>& headers = {}, bool suppressCredentials = false,
                    bool forceDisableCaching = false);
    // The same, passing the HTTP status on (0 when no answer arrived) with the body of the
    // answer, error pages included.
    void getRequestWithStatus(std::string url, std::function<void(int, std::string)> callback,
                              const std::map<std::string, std::string>& headers = {},
                              bool suppressCredentials = false, bool forceDisableCaching = false);
    void postFile(const std::string& url, const std::string& filePath, std::function<void(int, std::string)> done,
                  std::function<void(long long, long long)> progress);
    void setCookie(std::string name, std::string value, bool flag = false);
    std::string getCookie(std::string name);
};

} // namespace F2
