#pragma once

#include <QWidget>
#include <functional>

class ShowCoreExtensionsInAppListExtensionsCustomButton;

// The last row of the extension groups list: one button that shows or
// hides the core groups (internet plug-ins, widgets, preference panes). Its
// title follows the stored filter: "Hide Core Extensions" while all
// extensions are shown, "Show Core Extensions" otherwise.
class ShowCoreExtCellView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit ShowCoreExtCellView(std::function<void()> onPressed, QWidget* parent = nullptr);

    void updateButtonTitle();
    ShowCoreExtensionsInAppListExtensionsCustomButton* button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ShowCoreExtensionsInAppListExtensionsCustomButton* m_button = nullptr;
};
