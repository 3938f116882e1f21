#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A bundle identifier found on the disk, and whether it counts as a strong
// reference to a real application.
class BundleIdItem {
public:
    // bundleId:withStrongAppReference: — nothing for no identifier. Asked for
    // strong, the knowledge base may still decide against it (a domain group
    // that is no separate application); an identifier beginning with
    // "com.apple." is never strong.
    static std::shared_ptr<BundleIdItem> bundleIdWithStrongAppReference(std::optional<std::string_view> bundleId,
                                                                        bool strongAppReference);

    BundleIdItem(std::string str, bool strongAppReference) : _str(std::move(str)), _strongAppReference(strongAppReference) {}

    // The identifier as found, letter case kept (in its composed form).
    const std::string& str() const { return _str; }
    void setStr(std::string str) { _str = std::move(str); }
    bool strongAppReference() const { return _strongAppReference; }
    void setStrongAppReference(bool strong) { _strongAppReference = strong; }

private:
    std::string _str;
    bool _strongAppReference = false;
};
