#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "leftovers/AppsContainer.h"
#include "removal/SessionLoginItems.h"
#include "removal/UnifiedRemoveItem.h"

// What the display items of a removal run read of an extension. The
// extension items take these roles; until they exist, tests use small fakes.
// Main thread only.

// Any extension item, as the item that groups it with its service files reads
// it. The ticked extensions of the remove list take this role too, so that
// the selection summary can add up their sizes.
class ExtItemRemoveDisplaySource {
public:
    virtual ~ExtItemRemoveDisplaySource() = default;
    // How the extension is drawn, or nothing.
    virtual std::optional<AppIcon> buildIcon() const = 0;
    virtual std::string name() const = 0;
    // Bytes, meaningful once totalSizeCalculated.
    virtual int64_t totalSize() const = 0;
    virtual bool totalSizeCalculated() const = 0;
};

// One service file of an extension as its display item lists it.
struct ExtDependencyFileInfo {
    std::string path;
    bool isRemoved = false;
    int64_t fileSize = 0;
};

// A login item of the extensions screen.
class LoginItemExtRemoveDisplaySource : public virtual ExtItemRemoveDisplaySource {
public:
    virtual bool isSandboxedLoginItem() const = 0;
    virtual std::optional<AppIcon> nonSandboxedLoginItemIconImage() const = 0;
    virtual std::string nonSandboxedLoginItemName() const = 0;
    // Its entry in the session's login items.
    virtual std::optional<SessionLoginItemRecord> loginItemRecord() const = 0;
    virtual std::optional<std::string> executablePath() const = 0;
    // Sandboxed: its executable is gone; otherwise: the session no longer lists it.
    virtual bool isRemoved() const = 0;
    // Tells its listeners and its group that it is gone (when isRemoved).
    virtual void notifyListenersThatItemRemoved() = 0;
};

// A browser extension: removes its own files, so it is an engine item itself.
class BrowserPluginExtRemoveDisplaySource : public virtual ExtItemRemoveDisplaySource,
                                            public virtual UnifiedRemoveItem {
public:
    // A copy of its files, or none.
    virtual std::vector<ExtDependencyFileInfo> depItemsCopy() const = 0;
    // Every file is gone (also when it has none).
    virtual bool isRemoved() const = 0;
};
