#pragma once

#include <string>

// The anonymous client identifier of the installed-applications report: a
// random UUID from the system's cryptographic source, kept in the user
// defaults ("ga:user_id") until the user turns usage data off, which erases it.
class QVGoogleAnalytics {
public:
    static QVGoogleAnalytics& shared();
    // The stored identifier, made and stored first when there is none.
    std::string clientID();

private:
    QVGoogleAnalytics() = default;
};
