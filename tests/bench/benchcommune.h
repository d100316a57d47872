#pragma once

// The commune every benchmark works on, built once per size and kind and kept between runs:
// under $BRAZDA_BENCH_CACHE, else /work/benchcache, one folder per size and kind holding the
// database and the data settings (the key counters). A folder is built under a temporary name
// and renamed when complete, so an interrupted build is never taken for a commune.
//
// The commune: volumes of 500 positions, alternately of MORII and DEALU; every household with
// its head named in the identification, three persons (head, spouse, child) and six parcels in
// CommuneYear.

#include "support/testfolders.h"

#include <QStringList>
#include <functional>

constexpr int CommuneYear = 2012;
constexpr int CommuneVolume = 500;
constexpr int CommunePersons = 3;
constexpr int CommuneParcels = 6;

// "--households N" of the command line (5,000 when not given), in whole volumes of 500.
int BenchHouseholds(const QStringList &arguments);

// The folder that keeps the benchmarks' fixtures.
QString BenchCacheFolder();

// The communes that can be built. Varied is the commune of the lists that offer every value of a
// column to choose from: volumes of 500 positions in four localities (one of them written with
// diacritics), every tenth volume of legal persons (type 3), every household named in the
// identification with three persons and six parcels (acts, cadastral numbers and physical blocks
// filled, one in 25 leased to another household) in CommuneYear and the year before. It is kept
// as "parcellist-N", the plain one as "commune-N".
enum class CommuneShape {
    Plain,
    Varied,
};

// Puts a copy of the commune of this size into the context's data folder and opens it there.
// A kind other than the plain commune is the commune of that shape with fill applied; it is kept
// under its own name. Returns whether the commune had to be built in this run (the run's time
// and memory then include the building).
bool OpenCommune(TestContext &t, int households, const QString &kind = {},
                 const std::function<void(AppContext &)> &fill = {},
                 CommuneShape shape = CommuneShape::Plain);

// The households' keys in the order of their creation.
QList<qint64> CommuneHouseholds(Database &db);

// Keeps a file built by make (a model workbook, a database of its own) under the cache's
// name; returns its path, building it first when missing.
QString KeptFile(const QString &name, const std::function<void(const QString &path)> &make);
