#include "lists/AppsListItemDelegate.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyleOptionButton>

#include "lists/AppsListOutlineModel.h"
#include "lists/AppsListOutlineView.h"
#include "platform/Root.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/QuickLookController.h"

AppsListItemDelegate::AppsListItemDelegate(AppsListOutlineView* outlineView)
    : QStyledItemDelegate(outlineView), m_outlineView(outlineView) {}

QSize AppsListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool section = index.data(AppsListOutlineModel::NodeKindRole).toInt() == AppsListOutlineModel::SectionNode;
    return {option.rect.width(), section ? kSectionRowHeight : kEntryRowHeight};
}

QPixmap AppsListItemDelegate::iconPixmap(const AppIcon& icon) const {
    const auto key = std::make_pair(int(icon.kind), icon.value);
    if (auto it = m_icons.find(key); it != m_icons.end()) return it->second;
    QPixmap pixmap;
    const QSize size(kIconSize, kIconSize);
    switch (icon.kind) {
        case AppIcon::Kind::ImageResource: {
            const QImage image = imageNamed(icon.value);
            if (!image.isNull())
                pixmap = QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            break;
        }
        case AppIcon::Kind::ImageFileOrWorkspaceIcon: {
            if (platform::pathExtension(icon.value) != "app") {
                const QImage image(QString::fromStdString(platform::toPhysical(icon.value)));
                if (!image.isNull())
                    pixmap = QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
            if (pixmap.isNull()) pixmap = workspaceIconForFile(icon.value).pixmap(size);
            break;
        }
        case AppIcon::Kind::WorkspaceIconForFile: pixmap = workspaceIconForFile(icon.value).pixmap(size); break;
        case AppIcon::Kind::WorkspaceIconForFileType: break;
    }
    m_icons.emplace(key, pixmap);
    return pixmap;
}

void AppsListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    if (index.data(AppsListOutlineModel::NodeKindRole).toInt() == AppsListOutlineModel::SectionNode)
        paintSection(painter, option, index);
    else
        paintEntry(painter, option, index);
}

void AppsListItemDelegate::paintSection(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    painter->save();
    painter->fillRect(option.rect, appsListGroupColor().toQColor());
    const QRect cell = m_outlineView->frameOfCellAtColumnRow(0, index);
    const QRect text(cell.left(), option.rect.top(), cell.width() - 8, option.rect.height());
    QFont font = option.font;
    font.setPointSizeF(12);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(commonTextColor().toQColor());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

void AppsListItemDelegate::paintEntry(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    painter->save();
    const bool member = index.parent().isValid() &&
                        index.parent().data(AppsListOutlineModel::NodeKindRole).toInt() == AppsListOutlineModel::EntryNode;
    painter->fillRect(option.rect, (member ? appsListGroupItemCellColor() : appsListCellColor()).toQColor());
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        QPen border(appsListSelectedCellBordersColor().toQColor());
        border.setWidth(2);
        painter->setPen(border);
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    }
    // The separator under the row; a section row below takes the selected colour.
    const QModelIndex below = m_outlineView->indexBelow(index);
    const bool beforeSection =
        below.isValid() && below.data(AppsListOutlineModel::NodeKindRole).toInt() == AppsListOutlineModel::SectionNode;
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                      (beforeSection ? appsListCellSelectedSeparatorColor() : appsListCellSeparatorColor()).toQColor());

    const QRect cell = m_outlineView->frameOfCellAtColumnRow(0, index);
    int x = cell.left() + 4;
    const QPixmap icon = iconPixmap(index.data(AppsListOutlineModel::IconRole).value<AppIcon>());
    if (!icon.isNull()) {
        const QSize drawn = icon.deviceIndependentSize().toSize();
        painter->drawPixmap(QPoint(x, option.rect.top() + (option.rect.height() - drawn.height()) / 2), icon);
    }
    x += kIconSize + 10;
    // The three-state check box at the right end; a partly ticked entry
    // shows the mixed mark.
    const QRect box = m_outlineView->checkboxFrameAtRow(index);
    QStyleOptionButton check;
    check.rect = box;
    const int checkState = index.data(Qt::CheckStateRole).toInt();
    check.state = QStyle::State_Enabled |
                  (checkState == Qt::Checked ? QStyle::State_On
                   : checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                         : QStyle::State_Off);
    m_outlineView->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, m_outlineView);
    const int right = box.left() - 10;
    painter->setPen(commonTextColor().toQColor());
    QFont nameFont = option.font;
    nameFont.setPointSizeF(13);
    painter->setFont(nameFont);
    const QString size = index.data(AppsListOutlineModel::SizeTextRole).toString();
    const int sizeWidth = size.isEmpty() ? 0 : painter->fontMetrics().horizontalAdvance(size) + 12;
    const QRect nameRect(x, option.rect.top(), std::max(0, right - x - sizeWidth), option.rect.height());
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, nameRect.width()));
    if (!size.isEmpty()) {
        painter->setPen(QColor(128, 128, 128));
        painter->drawText(QRect(right - sizeWidth, option.rect.top(), sizeWidth, option.rect.height()),
                          Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, size);
    }
    painter->restore();
}
