// The rows a query gives, as one text the tests compare: columns joined by '|', rows by ';', a
// NULL as "NULL". "<error>" when the statement cannot be prepared.
#pragma once

#include <sqlite3.h>

#include <string>

namespace brak::test {

inline std::string sqliteRows(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return "<error>";
  }
  std::string out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (!out.empty()) out += ';';
    for (int c = 0; c < sqlite3_column_count(st); ++c) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      out += (c ? "|" : "") + std::string(t ? t : "NULL");
    }
  }
  sqlite3_finalize(st);
  return out;
}

}  // namespace brak::test
