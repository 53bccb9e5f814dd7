#pragma once

#include <map>
#include <string>
#include <vector>

namespace F2 {

// Text settings: string keys and values read from "key > value" lines (a file of the
// application data directory, a resource, any text) and from the command line, read back
// through typed getters and written out again in the same form. The first definition of
// a key wins when parsing; set() and the valued write() forms replace.
//
// No lock: one thread fills and reads a store at a time.
class MVConfiguration {
public:
    MVConfiguration() = default;
    virtual ~MVConfiguration() = default;

    void loadFromLocalFile(const std::string& name);
    void loadFromResource(const std::string& name);
    void parseConfigurationData(std::string text);

    bool hasValue(const std::string& key) const;

    // The converted value, or defaultValue when the key is absent.
    void get(const std::string& key, int& value, int defaultValue) const;
    void get(const std::string& key, std::string& value, const std::string& defaultValue) const;
    void get(const std::string& key, float& value, float defaultValue) const;
    void get(const std::string& key, bool& value, bool defaultValue) const;
    // Leave value unchanged when the key is absent.
    void get(const std::string& key, int& value) const;
    void get(const std::string& key, std::string& value) const;
    void get(const std::string& key, float& value) const;
    void get(const std::string& key, bool& value) const;

    void set(const std::string& key, int value);
    void set(const std::string& key, bool value);
    void set(const std::string& key, const std::string& value);
    // Without this a literal would pick the bool form.
    void set(const std::string& key, const char* value) { set(key, std::string(value ? value : "")); }

    void writeNewConfiguration();
    void writeComment(const std::string& text);
    // Appends the key's line when the key is present.
    void write(const std::string& key);
    void write(const std::string& key, int value);
    void write(const std::string& key, bool value);
    // Stores the composed text (not the values) as a file of the application data directory.
    bool saveToLocalFile(const std::string& name) const;

    // "-key value" options; true when every required key is present afterwards. The
    // name is not used.
    bool setFromCommandLine(const std::vector<std::string>& words, const std::vector<std::string>& required,
                            const std::string& name);
    // The process arguments after the program path.
    bool setFromCommandLine(int argc, const char* const* argv, const std::string& name);

    const std::map<std::string, std::string>& getValues() const { return m_values; }
    const std::string& getOutput() const { return m_output; }

private:
    const std::string* find(const std::string& key) const;

    std::map<std::string, std::string> m_values;
    std::string m_output;
};

} // namespace F2
