#pragma once

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QuickLookPreviewPanel;

// One previewed file.
class FileQLItem {
public:
    explicit FileQLItem(std::string filePath);
    const std::string& mfilePath() const { return m_filePath; }
    const std::string& mfileURL() const { return m_fileURL; }
    const std::string& previewItemURL() const { return m_fileURL; }
    // The file manager's name of the path.
    std::string previewItemTitle() const;

private:
    std::string m_filePath;
    std::string m_fileURL;
};

// A key the preview panel passed on, as posted with "QuickLookKeyPressed".
struct QuickLookKey {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// The list of files to preview and the preview panel's source of items.
class QuickLookController {
public:
    static QuickLookController& sharedQuickLookController();
    // Opens the panel (key, in front) or, when the user sees it (on the
    // screen, under no other window of the program), closes it. A panel
    // that nobody controls is taken over by the shared controller.
    static void showPreviewPanel();

    void setFileItemsByPaths(const std::vector<std::string>& paths);
    const std::vector<std::shared_ptr<FileQLItem>>& items() const { return m_aFileQLItems; }

    bool acceptsPreviewPanelControl(QuickLookPreviewPanel* panel) const;
    void beginPreviewPanelControl(QuickLookPreviewPanel* panel);
    void endPreviewPanelControl(QuickLookPreviewPanel* panel);
    QuickLookPreviewPanel* previewPanel() const { return m_previewPanel; }

    int64_t numberOfPreviewItemsInPreviewPanel(const QuickLookPreviewPanel* panel) const;
    std::shared_ptr<FileQLItem> previewPanelPreviewItemAtIndex(const QuickLookPreviewPanel* panel, int64_t index) const;
    // A key the panel does not handle: posted, and answered as handled.
    bool previewPanelHandleEvent(QuickLookPreviewPanel* panel, const QKeyEvent& event);
    QIcon previewPanelTransitionImageForPreviewItem(const std::shared_ptr<FileQLItem>& item) const;

    uint64_t quicklookType = 0;

private:
    QuickLookController() = default;
    std::vector<std::shared_ptr<FileQLItem>> m_aFileQLItems;
    QuickLookPreviewPanel* m_previewPanel = nullptr;
};

// The preview panel: the current item's title and icon, with a preview of
// an image or of plain text read from a bounded part of the file. The arrow
// keys move between items, Space and Escape close it; other keys go to its
// controller. It never opens
// a file with another program and never runs anything.
class QuickLookPreviewPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr uint64_t kPreviewByteLimit = 512 * 1024;

    static QuickLookPreviewPanel* sharedPreviewPanel();
    static bool sharedPreviewPanelExists();

    QuickLookController* controller() const { return m_controller; }
    void setController(QuickLookController* controller);
    void reloadData();
    int64_t currentPreviewItemIndex() const { return m_index; }
    void setCurrentPreviewItemIndex(int64_t index);
    void makeKeyAndOrderFront();
    void orderOut();

    QString shownTitle() const;
    bool showsImage() const;
    bool showsText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit QuickLookPreviewPanel(QWidget* parent = nullptr);
    void showCurrentItem();
    void floatAbove(QWidget* window);

    QuickLookController* m_controller = nullptr;
    int64_t m_index = 0;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_image = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

// The icon of a path for the interface: an application's own icon file,
// else the desktop's icon for its kind.
QIcon workspaceIconForFile(const std::string& path);
