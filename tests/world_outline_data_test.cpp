// The shipped world outline file: its size and breaks, and its coasts where they belong, Saginaw Bay where the "Saginaw 1" comets strike.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct Point {
    double x = 0, y = 0, z = 0;
};

constexpr double kEarthRadius = 6371.0;
constexpr double kDegree = std::numbers::pi / 180.0;

bool IsBreak(const Point& p) { return p.x == 0 && p.y == 0; }

// Reads the file strictly: every line must be three numbers, "x,y,z", and nothing else, so the
// globe's lenient reader can only read it the same way.
std::vector<Point> ReadShippedOutline() {
    std::ifstream file(QUELLAR_SOURCE_DIR "/data/WorldOutlineData.dat");
    EXPECT_TRUE(file.is_open());
    std::vector<Point> points;
    std::string line;
    while (std::getline(file, line)) {
        Point p;
        double* fields[] = {&p.x, &p.y, &p.z};
        const char* at = line.data();
        const char* end = line.data() + line.size();
        for (int k = 0; k < 3; ++k) {
            const auto [next, error] = std::from_chars(at, end, *fields[k]);
            EXPECT_EQ(error, std::errc()) << "line " << points.size() + 1 << ": " << line;
            at = next;
            if (k < 2) {
                EXPECT_TRUE(at < end && *at == ',') << "line " << points.size() + 1 << ": " << line;
                if (at < end) ++at;
            }
        }
        EXPECT_EQ(at, end) << "line " << points.size() + 1 << ": " << line;
        points.push_back(p);
    }
    return points;
}

double Radius(const Point& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
double LatitudeDegrees(const Point& p) { return std::asin(p.z / Radius(p)) / kDegree; }
double LongitudeDegrees(const Point& p) { return std::atan2(p.y, p.x) / kDegree; }

// Great-circle distance (km) on the Earth's sphere between two latitude/longitude pairs in degrees.
double SurfaceDistance(double lat1, double lon1, double lat2, double lon2) {
    const double c = std::sin(lat1 * kDegree) * std::sin(lat2 * kDegree) +
                     std::cos(lat1 * kDegree) * std::cos(lat2 * kDegree) * std::cos((lon1 - lon2) * kDegree);
    return kEarthRadius * std::acos(std::clamp(c, -1.0, 1.0));
}

// Where the globe's "Saginaw 1" body first comes within its 15 km margin of the Earth: one-second
// steps under the Earth's gravity from its start, as the globe flies it.
Point SaginawContactPoint() {
    const double gm = 6.67408e-11 * 5.972e24;
    Point p{3621.3, -16197.5, 22169.8};
    Point v{-15.9, 30.6, -34};
    for (int frame = 0; frame < 10000; ++frame) {
        const double dist = Radius(p);
        if (dist < 15 + kEarthRadius) return p;
        const double pull = gm / (dist * dist) / 1e9 / dist;
        v = {v.x - p.x * pull, v.y - p.y * pull, v.z - p.z * pull};
        p = {p.x + v.x, p.y + v.y, p.z + v.z};
    }
    ADD_FAILURE() << "the body never reaches the Earth";
    return p;
}

TEST(WorldOutlineData, FitsTheDrawnPointsWithBreaksOnlyBetweenPolylines) {
    const std::vector<Point> points = ReadShippedOutline();
    // The globe draws a segment from each of its first 750 points and turns those with the Earth.
    ASSERT_GE(points.size(), 2u);
    EXPECT_LE(points.size(), 750u);
    EXPECT_FALSE(IsBreak(points.front()));
    EXPECT_TRUE(IsBreak(points.back()));
    int breaks = 0;
    int run = 0;  // points of the polyline being read
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        if (IsBreak(p)) {
            ++breaks;
            EXPECT_EQ(p.z, 0) << "point " << i + 1 << " lies on the polar axis: it reads as a break";
            EXPECT_GE(run, 2) << "polyline ending at point " << i + 1;
            run = 0;
        } else {
            ++run;
            EXPECT_NEAR(Radius(p), kEarthRadius, 1.0) << "point " << i + 1;
        }
    }
    EXPECT_GE(breaks, 10);  // the continents, the large islands and the Great Lakes, each on its own
}

TEST(WorldOutlineData, CoastsLieWhereTheSaginaw1CometsTurnThemTo) {
    // The comets strike at about 44.0 degrees north on the Earth's side towards -x, the side the
    // Front view shows; the outline is turned about the polar axis to put Saginaw Bay there.
    const Point contact = SaginawContactPoint();
    EXPECT_NEAR(LatitudeDegrees(contact), 44.0, 0.05);
    EXPECT_LT(contact.x, 0);
    const double turn = LongitudeDegrees(contact) - (-83.7);

    struct Landmark {
        const char* name;
        double lat, lon;
    };
    const Landmark landmarks[] = {
        {"Saginaw Bay", 43.9, -83.7},   {"Cape Agulhas", -34.83, 20.0},   {"Cape York", -10.69, 142.53},
        {"Land's End", 50.07, -5.7},    {"Cape Farewell", 59.77, -43.9},  {"Cape Lopatka", 50.87, 156.67},
    };
    const std::vector<Point> points = ReadShippedOutline();
    for (const Landmark& mark : landmarks) {
        SCOPED_TRACE(mark.name);
        double nearest = 1e9;
        for (const Point& p : points) {
            if (IsBreak(p)) continue;
            const double lon = LongitudeDegrees(p) - turn;
            nearest = std::min(nearest, SurfaceDistance(LatitudeDegrees(p), lon, mark.lat, mark.lon));
        }
        EXPECT_LT(nearest, 100.0);
    }
}

}  // namespace
