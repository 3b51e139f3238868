#pragma once
// Province and city or district named in a paper's title, from a built-in table of 31 provinces
// (municipalities and autonomous regions included) and their cities and districts.
#include <QString>
#include <QStringList>

#include <array>

namespace quor::entry {

struct ProvinceEntry {
    QString key;       // the bare province name: 北京, 吉林, 内蒙古
    QStringList names; // its cities, districts and counties as written in the table
};

inline constexpr int ProvinceCount = 31;

// The table, in its fixed order; built on first use and kept for the run.
const std::array<ProvinceEntry, ProvinceCount>& provinceTable();

struct FoundPlace {
    QString FoundProvince;
    QString FoundCity;
};

// The text a table name is looked for by: without its 市, 区 or 县 when it is longer than two characters.
QString placeMatchText(const QString& name);

// First by province key (a later key replaces an earlier one that named no city), then, when no key
// occurs, by city or district alone.
FoundPlace GetSSM(const QString& title);

} // namespace quor::entry
