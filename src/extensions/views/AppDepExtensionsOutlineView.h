#pragma once

#include <QTreeView>

class AppDepExtensionsOutlineModel;

// The outline of the extensions pane. Each row draws its own look under its
// cell: item rows the extension row look, service-file rows the tree row
// look, section titles the group row look. No disclosure triangles (the
// item cells have expand buttons). A click or an arrow key selects item rows
// only; Space and Return go on to the pane's background, which turns them
// into key notices.
class AppDepExtensionsOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit AppDepExtensionsOutlineView(QWidget* parent = nullptr);
    AppDepExtensionsOutlineModel* outlineModel() const;
    // The list draws its selection as focused: it has the keyboard focus in
    // the active window.
    bool isEmphasized() const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};
