/*
 * Switches the process-wide TZ while an object lives, then puts the earlier state back.
 */
#pragma once
// Runs with a fixed local time zone, restored afterwards.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class ZoneScope {
public:
    explicit ZoneScope(const char* tz) {
        // Copied before setenv, which may invalidate getenv's pointer. With TZ unset, saved_ stays
        // empty and the destructor removes the variable.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ZoneScope() {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};
