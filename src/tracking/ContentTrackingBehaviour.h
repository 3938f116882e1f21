#pragma once

#include <memory>

class ContentTrackingBehaviour;
class ContentTrackingData;

// Told by a behaviour that its current content is to be stored as seen.
class ContentTrackingBehaviourListener {
public:
    virtual ~ContentTrackingBehaviourListener() = default;
    virtual void onContentTrackingBehaviourNeedSave(ContentTrackingBehaviour& behaviour) = 0;
};

// A tracker's content as the main window sees it. Main thread.
class ContentInfo {
public:
    virtual ~ContentInfo() = default;
    // What the latest scan found counts as seen from now on.
    virtual void saveContent() = 0;
};

// What a tracker drives, in this order of use: the listener once, then for
// each scan resetInfo and collectInfoForUpdate on the main thread; on the
// tracking queue preloadInfo once per run, updateInfo after each collection,
// and saveTo whenever the listener is told to save.
class ContentTrackingBehaviour {
public:
    virtual ~ContentTrackingBehaviour() = default;
    virtual void setListener(std::weak_ptr<ContentTrackingBehaviourListener> listener) = 0;
    virtual void resetInfo() = 0;
    virtual void collectInfoForUpdate() = 0;
    virtual void preloadInfo(ContentTrackingData& data) = 0;
    virtual void updateInfo() = 0;
    virtual void saveTo(ContentTrackingData& data) = 0;
};
