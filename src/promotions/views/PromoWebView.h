#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "promotions/views/PromoLinkPolicy.h"

class PromoPageBackend;

// The view of one promotion page. The web engine behind it is loaded with
// the first page the program makes (see PromoPageBackend.h); without it the
// view stays empty and loads nothing.
class PromoWebView : public QWidget {
    Q_OBJECT
public:
    explicit PromoWebView(QWidget* parent = nullptr);
    ~PromoWebView() override;

    // The page's link policy (a policy of no page while the engine is missing).
    PromoLinkPolicy& policy();
    // Called for a clicked https link.
    void setBrowserOpener(std::function<void(const QString&)> opener);
    void setScrollBarsShown(bool shown);
    void runJavaScript(const QString& script);
    QUrl url() const;
    QString title() const;

    // Loads a page file (logical path): its folder becomes the one folder the
    // page may read. Nothing when it cannot be found.
    bool loadPageFile(const std::string& logicalPath);
    // Shows one of the program's fixed texts.
    void showFixedText(const QString& html);

signals:
    // The page asked to close its window ("app://close", where allowed).
    void closeRequested();
    void loadFinished(bool ok);

private:
    std::unique_ptr<PromoPageBackend> m_backend;
    PromoLinkPolicy m_noPagePolicy;
};
