#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

class QLabel;

// The "Get Info" window of one item: its name and icon, kind, size, where it
// is, when it came (created) and was changed and last opened (the dates the
// files panel shows, from the same records), its owner and its permissions. Texts are plain; nothing in it changes the item. One window
// per item: asking again for an item that has one brings that window forward.
class FileInfoWindow : public QWidget {
public:
    static constexpr int kWidth = 360;

    // What the window shows, read from the file system now.
    struct Facts {
        std::string name;
        std::string kind;
        std::string size;
        std::string place;
        std::string created;
        std::string modified;
        std::string lastOpened;
        std::string owner;
        std::string permissions;  // "drwxr-xr-x"
    };
    // Nothing when nothing exists at the path (a final link is not followed).
    static std::optional<Facts> factsForPath(const std::string& logicalPath);

    // Shows the item's window (made on first use), centred over the active
    // window it belongs to; false when the item is gone. Esc closes it.
    static bool showForPath(const std::string& logicalPath);
    // The windows open now (tests).
    static std::vector<FileInfoWindow*> openWindows();

    const std::string& path() const { return m_path; }
    // The value label of a row by its field name ("kind", "size", ...).
    QLabel* valueLabel(const char* field) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    FileInfoWindow(std::string logicalPath, const Facts& facts, QWidget* over);

    std::string m_path;
};
