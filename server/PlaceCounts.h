// PlaceCounts: the SQL both stores share for a player's place in bounded work, however many
// players stand at one grade. A place is 1 + the players ahead: those of a higher grade, and
// those of the same grade who reached it earlier (a lower reach_seq).
//   grade_counts(grade, players)   players at each grade
//   grade_groups(grp, players)     players at each 64 grades (grp = grade >> 6)
//   tie_counts(grade, level, bucket, players)
//                                  players at a grade whose reach_seq >> (7 * level) is bucket,
//                                  for the levels 1 to 4
// The higher grades are at most 60 groups and 63 grades of the player's own group; the earlier
// equals are at most 127 buckets at each of levels 1 to 3, the level-4 buckets below the player's
// (one per 2^28 raises), and at most 127 score rows of the player's own level-1 bucket. Every raise
// moves one row in each table out of the old grade and into the new one.
#pragma once

#include <string>

namespace anvil::server {

// As in the SQL below: grp = grade >> kGroupShift; a level-L bucket is reach_seq >> (kTieShift * L).
inline constexpr int kGroupShift = 6;
inline constexpr int kTieShift = 7;
inline constexpr int kTieLevels = 4;

// The rows ahead of a player standing at `grade` with `seq` (SQL expressions, e.g. "s.grade").
inline std::string PlacesAheadSql(const std::string& grade, const std::string& seq) {
    auto sum = [](const std::string& from, const std::string& where) {
        return "(SELECT COALESCE(SUM(players), 0) FROM " + from + " WHERE " + where + ")";
    };
    auto tie = [&](int level, const std::string& range) {
        return sum("tie_counts",
                   "grade = " + grade + " AND level = " + std::to_string(level) + " AND " + range);
    };
    auto below = [&](int level) {
        // Buckets of this level inside the player's bucket of the level above, before the player's own.
        int shift = 7 * level;
        return "bucket >= ((" + seq + " >> " + std::to_string(shift + 7) + ") << 7) AND bucket < (" + seq +
               " >> " + std::to_string(shift) + ")";
    };
    return "(" + sum("grade_groups", "grp > (" + grade + " >> 6)") + " + " +
           sum("grade_counts", "grade > " + grade + " AND grade < (((" + grade + " >> 6) + 1) << 6)") +
           " + " + tie(4, "bucket < (" + seq + " >> 28)") + " + " + tie(3, below(3)) + " + " +
           tie(2, below(2)) + " + " + tie(1, below(1)) +
           " + (SELECT COUNT(*) FROM scores e WHERE e.grade = " + grade + " AND e.reach_seq >= ((" + seq +
           " >> 7) << 7) AND e.reach_seq < " + seq + "))";
}

// Counts every score row anew (an upgrade from a database without the counts).
inline constexpr const char* kRecountPlaces = R"sql(
DELETE FROM grade_counts;
INSERT INTO grade_counts(grade, players) SELECT grade, COUNT(*) FROM scores GROUP BY grade;
DELETE FROM grade_groups;
INSERT INTO grade_groups(grp, players) SELECT grade >> 6, COUNT(*) FROM scores GROUP BY grade >> 6;
DELETE FROM tie_counts;
INSERT INTO tie_counts(grade, level, bucket, players)
  SELECT grade, 1, reach_seq >> 7, COUNT(*) FROM scores GROUP BY grade, reach_seq >> 7;
INSERT INTO tie_counts(grade, level, bucket, players)
  SELECT grade, 2, reach_seq >> 14, COUNT(*) FROM scores GROUP BY grade, reach_seq >> 14;
INSERT INTO tie_counts(grade, level, bucket, players)
  SELECT grade, 3, reach_seq >> 21, COUNT(*) FROM scores GROUP BY grade, reach_seq >> 21;
INSERT INTO tie_counts(grade, level, bucket, players)
  SELECT grade, 4, reach_seq >> 28, COUNT(*) FROM scores GROUP BY grade, reach_seq >> 28;
)sql";

}  // namespace anvil::server
