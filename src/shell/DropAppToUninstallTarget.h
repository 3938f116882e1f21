#pragma once

#include <QObject>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "shell/DropAppToUninstallModel.h"
#include "shell/DropAppToUninstallView.h"

class QMimeData;
class QWidget;

// The drop acceptance of the main content: installed on the widget that
// holds the list and the right-hand panel, which then accepts drops and
// takes every drag whose point lies over it. A drag is taken only while the
// drop coordinator is enabled and only when it holds nothing but local file
// URLs inside the virtual Mac that the model accepts; anything else refuses
// the whole drag. The drop hands the collected applications over.
class DropAppToUninstallTarget : public QObject {
    Q_OBJECT
public:
    explicit DropAppToUninstallTarget(QWidget* view);

    const DropAppToUninstallModel& model() const { return m_model; }
    void setOverlay(DropAppToUninstallView* overlay) { m_overlay = overlay; }
    // The logical paths of the drag, or nothing when some URL is not a
    // local file inside the virtual Mac.
    static std::optional<std::vector<std::string>> logicalPathsOf(const QMimeData* mime);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_view;
    QPointer<DropAppToUninstallView> m_overlay;
    DropAppToUninstallModel m_model;
    bool m_accepting = false;
};
