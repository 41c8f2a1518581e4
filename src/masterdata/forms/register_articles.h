#pragma once
// The commands of the books and articles side: the article quick search, the publisher-supplier
// association, the book-card job's importer and the stock routine of the article card.

void registerArticleCommands();
