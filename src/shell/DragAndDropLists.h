#pragma once

#include <functional>
#include <memory>
#include <string>

class AppsContainer;

// What the drop session and its dialog information use of the application
// lists: finding the entry of a bundle, telling system applications, and
// the pending add operation that makes the lists find applications. The
// program uses the catalogue's list manager; tests replace it. Main thread.
class DragAndDropLists {
public:
    virtual ~DragAndDropLists() = default;
    // The entry that lists the bundle at the path, or none.
    virtual std::shared_ptr<AppsContainer> findAppItemByAppPath(const std::string& path) = 0;
    // Whether the bundle at the path is one the separation marked as a
    // system application.
    virtual bool isSystemApplicationAtPath(const std::string& path) = 0;
    // Adds a look-up of the bundle to the pending add operation; the
    // completion hears whether an entry was found.
    virtual void addTaskForPath(const std::string& path, std::function<void(bool found)> completion) = 0;
    // Runs the pending operation once no scan runs.
    virtual void performAddAppsOperationWithCompletion(std::function<void()> completion) = 0;
    virtual bool isScanning() const = 0;

    // The lists the program uses now.
    static DragAndDropLists& shared();
    // Replaces them (null: back to the catalogue's); tests.
    static void setSharedForTesting(std::shared_ptr<DragAndDropLists> lists);
};
