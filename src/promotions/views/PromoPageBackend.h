#pragma once

#include <QString>
#include <QUrl>
#include <functional>

#include "promotions/views/PromoLinkPolicy.h"

class QWidget;

// A promotion page in a web engine. It lives in a module of its own, loaded
// when the first page is made, so that the web engine (its libraries, its
// graphics context and its processes) costs nothing until a page is shown.
class PromoPageBackend {
public:
    virtual ~PromoPageBackend() = default;
    // The view, a child of the parent the page was made for.
    virtual QWidget* view() = 0;
    virtual PromoLinkPolicy& policy() = 0;
    // The one physical folder whose files the page may read; empty: none.
    virtual void setFolder(const QString& physicalFolder) = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void setHtml(const QString& html) = 0;
    virtual void setBrowserOpener(std::function<void(const QString&)> opener) = 0;
    virtual void setCloseHandler(std::function<void()> handler) = 0;
    virtual void setLoadFinishedHandler(std::function<void(bool)> handler) = 0;
    virtual void setScrollBarsShown(bool shown) = 0;
    virtual void runJavaScript(const QString& script) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
};

// The module's one entry point: makes a page whose view is a child of parent.
using PromoPageBackendFactory = PromoPageBackend* (*)(QWidget* parent);
inline constexpr char kPromoPageBackendFactoryName[] = "brisqoCreatePromoPageBackend";
