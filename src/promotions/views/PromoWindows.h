#pragma once

// Connects the promotion manager to its windows: the news and the catalogue
// then show themselves when the manager decides so. The shell calls it once
// after creating the manager, with the application object in place.
void installPromotionWindows();
