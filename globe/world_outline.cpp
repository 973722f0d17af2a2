// The world outline: reading "WorldOutlineData.dat" into the outline table, and drawing and turning the outline each frame.
#include <cmath>
#include <string>
#include <string_view>

#include "globe/globe_run.h"
#include "globe/views.h"
#include "platform/platform.h"
#include "state/state.h"

namespace {

constexpr const char* kOutlineFile = "WorldOutlineData.dat";
constexpr int kOutlineFileNumber = 2;
// Segments start at points 1 to 750 (the last one ends at 751), and these
// points are the ones that turn with the Earth.
constexpr int kDrawnPointsLast = 750;
// An outline line holds three whole numbers and two commas, under 30 bytes;
// the file, 755 such lines. Anything far beyond that is not an outline, and
// reading it whole could take the memory or the time of a device or a huge
// file: reading ends at an over-long line or after this many bytes in all,
// with the points read so far.
constexpr size_t kLongestLine = 4096;
constexpr size_t kMostBytesRead = 1 << 20;

// A field's number: a field that does not begin with a number reads 0, and so
// does one whose number is not finite, so that no such value reaches the drawing.
double FieldNumber(std::string_view text) {
    const double value = string_to_number(text);
    return std::isfinite(value) ? value : 0;
}

// A point with x = 0 and y = 0 separates one polyline from the next.
bool IsBreak(int n) { return Sim.WorldX[n] == 0 && Sim.WorldY[n] == 0; }

void ShowOutlineMessage(std::string_view text) {
    locate_cursor(20, 20);
    print_string(text);
}

// Reads the points of the open file into the table; returns how many it stored.
int ReadOutlinePoints() {
    int n = 0;
    while (!end_of_file(kOutlineFileNumber)) {
        std::string s = read_line(kOutlineFileNumber, kLongestLine);
        if (s.size() > kLongestLine) break;
        const long p = find_substring(s, ",");
        if (s.empty() || p == 0) continue;
        // Points beyond the table have nowhere to go: the rest of the file is left unread.
        if (n == kWorldPointsLast) break;
        ++n;
        Sim.WorldX[n] = FieldNumber(left_string(s, p));
        s = right_string(s, static_cast<long>(s.size()) - p);
        const long q = find_substring(s, ",");  // 0 when there is no second comma: y reads 0
        Sim.WorldY[n] = FieldNumber(left_string(s, q));
        s = right_string(s, static_cast<long>(s.size()) - q);
        Sim.WorldZ[n] = FieldNumber(s);
    }
    return n;
}

}  // namespace

void LoadWorldOutline() {
    Sim.LastGlobeRun.OutlinePoints = 0;
    // Only a regular file the program may read is an outline file. Anything
    // else of that name (a folder, a pipe, a device, a dangling link) counts
    // as missing: the globe runs on with the points already held.
    if (!open_regular_input(kOutlineFile, kOutlineFileNumber, kMostBytesRead)) {
        ShowOutlineMessage("Word Data File NOT found");
        display_frame();
        beep();
        return;
    }
    ShowOutlineMessage("Word Data File found");
    const int n = ReadOutlinePoints();
    close_file(kOutlineFileNumber);
    // A shorter file than the last one read leaves nothing of that one behind.
    for (int k = n + 1; k <= kWorldPointsLast; ++k) {
        Sim.WorldX[k] = 0;
        Sim.WorldY[k] = 0;
        Sim.WorldZ[k] = 0;
    }
    Sim.LastGlobeRun.OutlinePoints = n;
}

// Each point's segment is drawn before the point turns, so a frame shows the
// outline as it stood before this frame's turn.
void DrawWorldOutline(const GlobeRun& run) {
    const GlobeViewName view = run.GlobeView;
    const bool turning = run.ImpactReached && Sim.EarthRotation == "Yes";
    const EarthTurn turn = EarthTurnBy(Sim.RotationStep);
    const Colour white = rgb_colour(255, 255, 255);
    for (int i = 1; i <= kDrawnPointsLast; ++i) {
        if (OutlinePointShown(view, Sim.WorldX[i], Sim.WorldY[i], Sim.WorldZ[i]) && !IsBreak(i) && !IsBreak(i + 1)) {
            const ViewPoint from = ProjectToView(view, Sim.WorldX[i], Sim.WorldY[i], Sim.WorldZ[i]);
            const ViewPoint to = ProjectToView(view, Sim.WorldX[i + 1], Sim.WorldY[i + 1], Sim.WorldZ[i + 1]);
            draw_line(static_cast<float>(from.u), static_cast<float>(from.v), static_cast<float>(to.u),
                      static_cast<float>(to.v), white);
        }
        if (turning) TurnWithEarth(turn, Sim.WorldX[i], Sim.WorldY[i]);
    }
}
