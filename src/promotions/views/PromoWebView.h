#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <mutex>

class QWebEngineProfile;
class PromoRequestInterceptor;

// What a promotion page may do with a navigation.
enum class PromoLinkAction {
    Load,           // stays in the view
    Close,          // "app://close": the page asks to close its window
    OpenInBrowser,  // a clicked https link: the default browser
    Ignore,         // nothing happens
};

// The link policy of the promotion pages. A page loads only the program's
// own page folder (file: addresses inside it), the program's fixed texts and,
// where allowed, "about:blank"; "app://close" closes where the window allows;
// a clicked https link goes to the browser; everything else is ignored.
struct PromoLinkPolicy {
    QString folder;                // physical folder whose files may load; empty: none
    bool allowAboutBlank = false;  // the advertisement
    bool allowClose = false;       // the news
    // The program is loading its own fixed text (a data: address it made).
    bool programTextPending = false;

    PromoLinkAction decide(const QUrl& url, bool userClicked) const;
    // A local file inside `folder` (links resolved), never the folder itself.
    bool isInsideFolder(const QString& physicalPath) const;
};

// A web page locked down for promotion content: no remote requests (an
// interceptor lets only file: addresses inside the page folder and data:
// through), no plug-ins, no local access to remote addresses, no windows
// opened by scripts, nothing of the program exposed to the page.
class PromoWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    PromoWebPage(QWebEngineProfile* profile, PromoRequestInterceptor* interceptor, QObject* parent);

    PromoLinkPolicy& policy() { return m_policy; }
    void setFolder(const QString& physicalFolder);
    // Called for a clicked https link.
    void setBrowserOpener(std::function<void(const QString&)> opener) { m_opener = std::move(opener); }

signals:
    void closeRequested();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    PromoLinkPolicy m_policy;
    PromoRequestInterceptor* m_interceptor;
    std::function<void(const QString&)> m_opener;
};

// The view of one promotion page, with its own off-the-record profile.
class PromoWebView : public QWebEngineView {
    Q_OBJECT
public:
    explicit PromoWebView(QWidget* parent = nullptr);
    ~PromoWebView() override;
    PromoWebPage* promoPage() const { return m_page; }

    // Loads a page file (logical path): its folder becomes the one folder the
    // page may read. Nothing when it cannot be found.
    bool loadPageFile(const std::string& logicalPath);
    // Shows one of the program's fixed texts.
    void showFixedText(const QString& html);

private:
    QWebEngineProfile* m_profile;
    PromoRequestInterceptor* m_interceptor;
    PromoWebPage* m_page;
};
