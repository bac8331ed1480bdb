#pragma once
#include <string>

namespace engine {

// Something loaded from content (or made in code and registered) that objects share by pointer.
class Asset {
public:
    virtual ~Asset() = default;
    // Resource path it was loaded from ("CarTemplates/Hatch"), or "" for assets made in code.
    const std::string& path() const { return path_; }
    // Last part of the path, or the name given in code.
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    void SetPath(std::string p);

private:
    std::string path_;
    std::string name_;
};

} // namespace engine
