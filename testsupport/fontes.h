#pragma once
// The project's source folder, for tests and benchmarks that read files kept beside the code
// (golden files, seed corpora, scripts) or the shared fixtures beside the checkout.
//
// It is compiled into one small object instead of being a definition on every compile: a
// definition holding the checkout's path made every object differ between two checkouts, so
// the compiler cache could never reuse one checkout's objects in another.
#include <QString>
#include <QStringView>

// The source folder followed by `relativo` (which starts with '/' when it is not empty).
QString caminhoFonte(QStringView relativo = {});
