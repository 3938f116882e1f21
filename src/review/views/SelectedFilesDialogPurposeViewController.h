#pragma once

#include <QWidget>
#include <memory>

#include "review/SelectedFilesGroups.h"
#include "ui-kit/AttributedString.h"

class QLabel;
class SpinningProgressIndicator;

// Cuts a styled text in its middle so that it fits the width, each kept
// character keeping its own style and the ellipsis the style of the
// character before it. Widths are measured with every run's own font, so
// bold parts count as wide as they are drawn.
AttributedString elideAttributedStringInMiddle(const AttributedString& text, qreal width);

// The styled title line of the purpose strip: one line, cut in the middle.
class PurposeTitleView : public QWidget {
    Q_OBJECT
public:
    explicit PurposeTitleView(QWidget* parent = nullptr) : QWidget(parent) {}
    const AttributedString& attributedStringValue() const { return m_text; }
    void setAttributedStringValue(const AttributedString& text);
    // What is drawn at the current width.
    AttributedString displayedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AttributedString m_text;
};

// The strip above the review's outline: what the run is about (counts and
// names in bold), its size, and a spinner while sizes are still being found.
// It shows the data it is given and computes nothing itself.
class SelectedFilesDialogPurposeViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 48;

    explicit SelectedFilesDialogPurposeViewController(QWidget* parent = nullptr);

    const std::shared_ptr<PurposeViewData>& displayInfo() const { return m_displayInfo; }
    // Stores the data and shows it at once.
    void setDisplayInfo(std::shared_ptr<PurposeViewData> info);

    PurposeTitleView* purposeTitle() const { return m_purposeTitle; }
    QLabel* selectedSizeLabel() const { return m_selectedSizeLabel; }
    SpinningProgressIndicator* selectedSizeProgressCalculation() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    PurposeTitleView* m_purposeTitle;
    QLabel* m_selectedSizeLabel;
    SpinningProgressIndicator* m_progress;
    std::shared_ptr<PurposeViewData> m_displayInfo;
};
