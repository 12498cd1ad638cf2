#pragma once

#include <QWidget>
#include <vector>

class TformIncl;

// The seven settings pages in the window's creation order: Common, GPRS,
// GPS, Events, Flags, History, Phones. The parent owns them.
std::vector<TformIncl*> CreatePages(QWidget* parent);
