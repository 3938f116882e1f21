/*
 * Sorts each navigation of a promotion page into load, close, open in the browser or ignore; file
 * addresses load only when their resolved path lies inside the allowed folder.
 */
#include "promotions/views/PromoLinkPolicy.h"

#include <QFileInfo>

bool PromoLinkPolicy::isInsideFolder(const QString& physicalPath) const {
    if (folder.isEmpty() || physicalPath.isEmpty()) return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(physicalPath).canonicalFilePath();
    // A path that does not exist resolves to an empty string, so a missing file or folder never
    // passes.
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty()) return false;
    // The added slash keeps a sibling such as /pages2/a.html out of folder /pages and rejects the
    // folder itself.
    return canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

PromoLinkAction PromoLinkPolicy::decide(const QUrl& url, bool userClicked) const {
    const QString text = url.toString(QUrl::FullyEncoded);
    if (allowClose && text == QLatin1String("app://close")) return PromoLinkAction::Close;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return isInsideFolder(url.toLocalFile()) ? PromoLinkAction::Load : PromoLinkAction::Ignore;
    if (scheme == QLatin1String("data")) return programTextPending ? PromoLinkAction::Load : PromoLinkAction::Ignore;
    if (allowAboutBlank && text == QLatin1String("about:blank")) return PromoLinkAction::Load;
    if (scheme == QLatin1String("https") && userClicked && !url.host().isEmpty()) return PromoLinkAction::OpenInBrowser;
    return PromoLinkAction::Ignore;
}
