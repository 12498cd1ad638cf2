// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The events page among the seven real pages, a controller of a chosen
// firmware build for the set-up (on a port that is never opened), and the
// GPRS switch the page reads.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "pages/ControlKinds.h"
#include "pages/FormEvents.h"
#include "session/Controller.h"
#include "session/HeadlessWindow.h"
#include "session/OutArray.h"
#include "session/SessionLink.h"
#include "tests/support/PageTestHost.h"

// A unit of shell 600 and this build, as the set-up sees it.
struct TOfflineUnit {
    explicit TOfflineUnit(int build)
        : link(queue, window, TLinkSettings::NoLine()), controller(link.Controller()) {
        controller.ShellVersion = 600;
        controller.BuildNumber = build;
    }
    THeadlessWindow window;
    TOutArray queue;
    TSessionLink link;
    TController& controller;
};

// The GPRS page's switch. The GPRS page owns it and runs the channel rule
// when it changes; where that page does not have it yet, the fixture adds a
// stand-in that does what the page does.
inline QCheckBox* GprsSwitch(TPageSetFixture& f) {
    TformIncl* gprs = f.host.Page(QStringLiteral("formGPRS"));
    if (auto* box = gprs->findChild<QCheckBox*>(QStringLiteral("cbGPRS")))
        return box;
    auto* box = new QCheckBox(gprs);
    box->setObjectName(QStringLiteral("cbGPRS"));
    auto* events = f.Get<TformEvents>("formEvents");
    QObject::connect(box, &QCheckBox::toggled, events,
                     [events](bool on) { events->ChannelRule(on); });
    return box;
}

template <class T>
T* Control(QWidget* page, const char* name) {
    T* c = page->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return c;
}

inline QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
