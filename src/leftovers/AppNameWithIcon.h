#pragma once

#include <optional>
#include <string>

// One line of the close alert's list: a running application's name and, when
// the bundle names one, its icon file (logical path); without one the view
// draws the generic application icon.
class AppNameWithIcon {
public:
    AppNameWithIcon(std::string name, std::optional<std::string> icon) : m_name(std::move(name)), m_icon(std::move(icon)) {}
    static AppNameWithIcon initWithNameIcon(std::string name, std::optional<std::string> icon) {
        return AppNameWithIcon(std::move(name), std::move(icon));
    }

    const std::string& name() const { return m_name; }
    const std::optional<std::string>& icon() const { return m_icon; }
    bool operator==(const AppNameWithIcon&) const = default;

private:
    std::string m_name;
    std::optional<std::string> m_icon;
};
