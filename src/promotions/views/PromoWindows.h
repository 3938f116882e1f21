#pragma once

// Connects the promotion manager to its windows (the news and the catalogue
// then show themselves when the manager decides so) and gives the toolbar and
// the bottom bar the promotion services. The start-up calls it once after
// creating the manager, with the application object in place.
void installPromotionWindows();

// At the end, while the application object still exists: the news and
// catalogue windows go, so that their web pages end before the web engine,
// and no new one shows itself.
void closePromotionWindows();
