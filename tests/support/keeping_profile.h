// A profile that keeps what is written, for tests of settings that outlive
// one dialog or one start: numbers only, preset through `ints`. Installed as
// the current profile while it lives.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "app/app_settings.h"

namespace kvtest {

class KeepingProfile : public Ui2Profile {
public:
    KeepingProfile() { ui2_set_current_profile(this); }
    ~KeepingProfile() override { ui2_set_current_profile(nullptr); }
    KeepingProfile(const KeepingProfile&) = delete;
    KeepingProfile& operator=(const KeepingProfile&) = delete;

    static std::string id(std::string_view section, std::string_view key) {
        return std::string(section) + "|" + std::string(key);
    }
    int get_int(std::string_view section, std::string_view key, int def) override {
        const auto it = ints.find(id(section, key));
        return it == ints.end() ? def : it->second;
    }
    double get_double(std::string_view section, std::string_view key, double def, int) override {
        const auto it = ints.find(id(section, key));
        return it == ints.end() ? def : it->second;
    }
    bool write_int(std::string_view section, std::string_view key, int value) override {
        ints[id(section, key)] = value;
        return true;
    }
    // The value stored, or `def`.
    int stored(std::string_view section, std::string_view key, int def = -12345) const {
        const auto it = ints.find(id(section, key));
        return it == ints.end() ? def : it->second;
    }

    std::map<std::string, int> ints;
};

}  // namespace kvtest
