// Csv: sheets as RFC 4180 text: fields separated by commas, records by CRLF or LF; a field in
// double quotes may hold commas, line breaks and doubled quotes. UTF-8, with or without a
// byte-order mark. Blank lines are skipped. The first record names the columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tables/RecordTable.h"

namespace anvil::csv {

struct Document {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> records;  // each as long as the header
    std::vector<int> lines;                         // the line each record starts on, from 1
};

struct Error {
    int line = 0;
    std::string reason;
};

// False with the line and reason of the first fault: an unterminated or misplaced quote, a
// record whose field count differs from the header's, invalid UTF-8, a missing, empty or
// repeated column name.
bool Parse(std::string_view text, Document& out, Error& error);

// The records as keyed rows (column name -> cell).
std::vector<Row> ToRows(const Document& doc);

// A sheet as CSV with LF line ends; fields are quoted only when they must be.
std::string Write(const std::vector<std::string>& columns, const std::vector<Row>& rows);

}  // namespace anvil::csv
