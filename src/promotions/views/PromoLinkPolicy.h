#pragma once

#include <QString>
#include <QUrl>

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
