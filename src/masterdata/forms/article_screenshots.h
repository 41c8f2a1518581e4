#pragma once
// Pictures of the article card, the article situation and the association window, for docs/:
// taken on the archive in use, with the article given (0: the first by code).

class QString;

void saveArticleScreenshots(const QString &dir, int articolo = 0);
