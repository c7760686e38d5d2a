/*
 * ScopedVariable saves a variable's current value when built and restores or removes it when
 * destroyed, through Set, which uses _putenv_s on Windows and setenv or unsetenv elsewhere.
 */
#include "support/Portability.h"

#include <cstdlib>

namespace gobshelf::support {

namespace {

void Set(const std::string& name, const std::string* value) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
#endif
}

} // namespace

ScopedVariable::ScopedVariable(std::string name, const std::string& value)
    : name_(std::move(name)) {
    // had_ tells an unset variable apart from one set to an empty value.
    if (const char* old = std::getenv(name_.c_str())) {
        had_ = true;
        old_ = old;
    }
    Set(name_, &value);
}

ScopedVariable::~ScopedVariable() {
    Set(name_, had_ ? &old_ : nullptr);
}

} // namespace gobshelf::support
