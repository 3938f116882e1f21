/*
 * Test doubles for the sources a removal display reads: a file item delegate, an extension, and a
 * login item built on that extension. Each override returns a public field, so a test sets the
 * size, type, sizing state, icon and whether the item is gone, then reads how many removal notices
 * arrived through removedCalls. FakeLoginItem reuses FakeExtension's name, size and icon answers
 * and adds the login-item answers on top.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "review/RemoveDisplayExtensionSources.h"
#include "review/RemoveDisplayFileItemDelegate.h"

// An extension (or one of its files) as a file display item reads it.
class FakeFileDelegate : public RemoveDisplayFileItemDelegate {
public:
    // When a test passes no type, it is 2; sizing starts out finished and the item present.
    FakeFileDelegate(std::string path, int64_t size, int64_t type = 2) : path(std::move(path)), size(size), type(type) {}
    int64_t removeDisplayItemType() const override { return type; }
    std::optional<AppIcon> removeDisplayIcon() const override { return icon; }
    // The name is built from the path, so "/a" reads "name of /a" and a test can tell rows apart
    // by name alone.
    std::string removeDisplayName() const override { return "name of " + path; }
    std::string removeDisplayPath() const override { return path; }
    int64_t removeDisplayFileSize() const override { return size; }
    bool isRemoveDisplayFileSizeCalculated() const override { return sized; }
    bool removeDisplayCheckIsActuallyRemoved() const override { return gone; }
    // This only counts the notice; gone stays as it was, so a test that wants the item to read
    // removed sets gone itself.
    void onRemoveDisplayFileItemRemoved() override { ++removedCalls; }
    // No removal data is ever produced for sending.
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override { return std::nullopt; }

    std::string path;
    int64_t size;
    int64_t type;
    std::optional<AppIcon> icon;
    bool sized = true;
    bool gone = false;
    int removedCalls = 0;
};

// An extension whose total size may still be measured.
class FakeExtension : public virtual ExtItemRemoveDisplaySource {
public:
    // The icon is the "ext" image resource whatever extName holds.
    std::optional<AppIcon> buildIcon() const override { return AppIcon{AppIcon::Kind::ImageResource, "ext"}; }
    std::string name() const override { return extName; }
    int64_t totalSize() const override { return total; }
    bool totalSizeCalculated() const override { return sized; }

    std::string extName = "Extension";
    int64_t total = 0;
    bool sized = true;
};

class FakeLoginItem : public FakeExtension, public LoginItemExtRemoveDisplaySource {
public:
    bool isSandboxedLoginItem() const override { return sandboxed; }
    std::optional<AppIcon> nonSandboxedLoginItemIconImage() const override { return std::nullopt; }
    // This echoes extName, so the sandboxed and non-sandboxed name paths give the same text.
    std::string nonSandboxedLoginItemName() const override { return extName; }
    std::optional<SessionLoginItemRecord> loginItemRecord() const override { return std::nullopt; }
    std::optional<std::string> executablePath() const override { return executable; }
    bool isRemoved() const override { return gone; }
    // This counter belongs to the login item alone; FakeExtension keeps no count of its own.
    void notifyListenersThatItemRemoved() override { ++removedCalls; }

    bool sandboxed = false;
    bool gone = false;
    std::optional<std::string> executable;
    int removedCalls = 0;
};
