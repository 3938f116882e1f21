#pragma once

#include <string>
#include <string_view>

// A macOS-shaped virtual root in a fresh temporary folder for one test: it
// holds /etc/passwd with the current user (home /Users/<name>) and the home
// folder, and becomes the process's root until destroyed.
class TempRoot {
public:
    explicit TempRoot(std::string userName = "tester");
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::string& physical() const { return m_physical; }
    const std::string& home() const { return m_home; }  // logical
    const std::string& userName() const { return m_user; }

    // Physical path of a logical one inside this root.
    std::string phys(std::string_view logical) const;
    // Writes a file (creating folders) at a logical path.
    void write(std::string_view logical, std::string_view contents = "") const;
    void mkdir(std::string_view logical) const;
    void symlink(std::string_view logical, std::string_view target) const;

private:
    std::string m_physical;
    std::string m_home;
    std::string m_user;
};
