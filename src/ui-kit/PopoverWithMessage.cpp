/*
 * Builds a parentless, fixed-size Qt::Popup holding one word-wrapping label and shows it under a
 * widget. The owner holds a guarded pointer to the popup and deletes it; shows and hides reach the
 * owner through the callback given to setShownHandler. setMessage swaps a known key for its
 * description from the table.
 */
#include "ui-kit/PopoverWithMessage.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "catalogue/SupportedFileTypesGroup.h"
#include "leftovers/AppDependencyGroupName.h"
#include "strings/AppModelLocalizable.h"
#include "strings/ExtensionsLocalizable.h"
#include "ui-kit/MultilineWordWrapTextField.h"
#include "ui-kit/PlainText.h"

PopoverWithMessageView::PopoverWithMessageView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void PopoverWithMessageView::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (event->key() == Qt::Key_Escape && popover) popover->close();
}

void PopoverWithMessageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownChanged) shownChanged(true);
}

void PopoverWithMessageView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (shownChanged) shownChanged(false);
}

PopoverWithMessage::PopoverWithMessage() {
    m_popover = new PopoverWithMessageView(nullptr);
    // The view points at itself, so Escape closes the whole popup window.
    m_popover->popover = m_popover.data();
    m_popover->setObjectName(QStringLiteral("PopoverWithMessage"));
    // As a Qt::Popup it closes on a click outside it, which hides the view and reports false.
    m_popover->setWindowFlags(Qt::Popup);
    m_popover->setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(m_popover);
    layout->setContentsMargins(12, 10, 12, 10);
    m_messageField = new MultilineWordWrapTextField(m_popover);
    m_messageField->setObjectName(QStringLiteral("messageField"));
    m_messageField->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_messageField);
    // Fixed at 404 by 75 whatever the message; the 12-point side margins leave the label 380, the
    // value of m_messageWidth.
    m_popover->setFixedSize(kWidth, kHeight);
}

PopoverWithMessage::~PopoverWithMessage() {
    if (!m_popover) return;
    // Closing as it goes, it would report to an owner that may be half gone.
    m_popover->shownChanged = nullptr;
    delete m_popover.data();
}

void PopoverWithMessage::setShownHandler(std::function<void(bool shown)> handler) {
    if (m_popover) m_popover->shownChanged = std::move(handler);
}

const std::map<std::string, std::string>& PopoverWithMessage::descriptionTable() {
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> t;
        // Types 0 to 17 give 18 entries, and the two below make 20; emplace keeps the first
        // description if a key repeats.
        for (int32_t type = 0; type <= 17; ++type)
            t.emplace(AppDependencyGroupName::GetNameByType(type),
                      AppModelLocalizable::localizedDependenciesGroupDescriptionForType(type));
        t.emplace(std::string(SupportedFileTypesGroup::groupName()),
                  AppModelLocalizable::supportedFileTypesGroupDescription());
        t.emplace(std::string(itemIsPartOfApplicationMessageKey()),
                  ExtensionsLocalizable::sandboxedLoginItemCantBeRemovedMessage());
        return t;
    }();
    return table;
}

std::shared_ptr<PopoverWithMessage> PopoverWithMessage::CreateWithMessage(std::string_view message) {
    // Plain new, since make_shared cannot reach the private constructor.
    std::shared_ptr<PopoverWithMessage> popover(new PopoverWithMessage());
    popover->setMessage(message);
    return popover;
}

void PopoverWithMessage::setMessage(std::string_view message) {
    const auto& table = descriptionTable();
    const auto found = table.find(std::string(message));
    const std::string text = found != table.end() ? found->second : std::string(message);
    if (!m_messageField) return;
    // Caps the label at 380 so its words wrap inside the margins.
    m_messageField->setMaximumWidth(m_messageWidth);
    setPlainText(m_messageField, text);
}

void PopoverWithMessage::showRelativeToView(QWidget* view) {
    if (!m_popover) return;
    if (view) {
        // Centred under the view: a 100 by 30 view gives (50 - 202, 30) = (-152, 30) in its own
        // coordinates, then mapped to global.
        QPoint origin = view->mapToGlobal(QPoint(view->width() / 2 - kWidth / 2, view->height()));
        // Near the window's edge the popover moves sideways to stay inside it.
        if (QWidget* window = view->window(); window && window != view) {
            const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
            // Keeps x between the window's left edge and the last x where 404 points end at its
            // right edge; in a narrower window the left edge wins.
            origin.setX(std::max(frame.left(), std::min(origin.x(), frame.right() + 1 - kWidth)));
        }
        m_popover->move(origin);
    }
    m_popover->show();
    // The focus lets keyPressEvent see Escape.
    m_popover->setFocus();
}
