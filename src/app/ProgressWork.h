#pragma once

#include <QString>
#include <functional>

#include "Picture.h"

class QWidget;

// How long work may hold the windows still before a progress bar shows.
constexpr int kProgressDelayMs = 500;

// Runs work on a thread of its own and returns when it is done, raising what it raised. Work that
// takes longer than kProgressDelayMs gets a modal note with note and a progress bar fed by the
// progress work is given; the windows keep painting meanwhile and take no input. work must not
// touch the windows, and nothing it reads may change until it is done.
void RunWithProgress(QWidget* parent, const QString& note,
                     const std::function<void(const TPercentProgress&)>& work);
