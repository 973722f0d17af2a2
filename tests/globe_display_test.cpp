// What a globe frame draws: the Earth disc and halo (and their kept pixels), the bodies, and the flying debris by view, speed and colour switch.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/globe_test_support.h"

namespace {

const Colour kOwn = 0xFF123456u;  // a particle's own colour

// Sets the globe's entry window on the screen, clears it, lets `draw` draw
// and returns the screen.
std::vector<Colour> ScreenAfter(const std::function<void()>& draw) {
    SetGlobeEntryWindow();
    return ScreenWith(draw);
}

// The display step of particle (1, 1) in `view`, its pending drawing done.
std::vector<Colour> DebrisDrawn(GlobeViewName view) {
    return ScreenAfter([view] {
        GlobeRun run;
        run.GlobeView = view;
        run.ImpactReached = true;
        DisplayPass pass = StartDisplayPass();
        DrawFlyingDebris(run, pass, 1, 1);
        DrawPendingShapes(pass);
    });
}

std::vector<Colour> Nothing() {
    return ScreenAfter([] {});
}

TEST(GlobeDisplay, TheWorkedParticleIsACircleInItsSpeedBand) {
    // At (1000, 2000, 7000) km, moving at (3, 0, 4) km/s, 100 m: behind the
    // Earth in the Front view but outside its disc; 5 km/s falls in the band up
    // to 5, (0, 255, 0); a circle of 4 km around (−2000, 7000).
    AfterStartUp([] {
        Sim.CentralRadius = 6371;
        Sim.DisplaySpeeds = "Yes";
        PlaceDebris(1, 1, 1000, 2000, 7000, 3, 0, 4, 100, kOwn);
        const std::vector<Colour> expected =
            ScreenAfter([] { draw_circle(-2000, 7000, 4, rgb_colour(0, 255, 0)); });
        EXPECT_TRUE(DebrisDrawn(GlobeViewName::Front) == expected);
        EXPECT_FALSE(expected == Nothing());
    });
}

TEST(GlobeDisplay, SpeedBandsByViewAndSwitches) {
    AfterStartUp([] {
        Sim.CentralRadius = 6371;
        struct Case {
            double speed;
            GlobeViewName view;
            const char* speeds;    // DisplaySpeeds
            const char* uniform;   // UniformColourName
            bool circle;           // else one pixel
            Colour colour;
        };
        const Case cases[] = {
            {0, GlobeViewName::Top, "Yes", "No", false, kOwn},  // at rest: its own pixel in Top, Bottom, Front
            {0, GlobeViewName::Front, "Yes", "No", false, kOwn},
            {0, GlobeViewName::Back, "Yes", "No", true, rgb_colour(100, 255, 100)},  // a circle in the others
            {0.01, GlobeViewName::LeftSide, "Yes", "No", true, rgb_colour(100, 255, 100)},
            {2, GlobeViewName::Top, "Yes", "No", true, rgb_colour(100, 255, 100)},
            {2.5, GlobeViewName::Top, "Yes", "No", true, rgb_colour(0, 255, 255)},
            {6, GlobeViewName::Top, "Yes", "No", true, rgb_colour(255, 0, 0)},
            {9, GlobeViewName::Top, "Yes", "No", true, rgb_colour(255, 255, 0)},
            {11.2, GlobeViewName::Top, "Yes", "No", true, rgb_colour(100, 100, 255)},
            {11.21, GlobeViewName::Top, "Yes", "No", true, rgb_colour(255, 255, 255)},
            {6, GlobeViewName::Top, "No", "No", false, kOwn},
            {6, GlobeViewName::Top, "Yes", "White", true, rgb_colour(255, 255, 255)},  // every speed alike
            {0, GlobeViewName::Top, "Yes", "White", true, rgb_colour(255, 255, 255)},
            {6, GlobeViewName::Top, "No", "Green", false, rgb_colour(0, 255, 0)},
        };
        for (const Case& c : cases) {
            Sim.DisplaySpeeds = c.speeds;
            Sim.UniformColourName = c.uniform;
            Sim.UniformColour = c.uniform == std::string("White") ? rgb_colour(255, 255, 255) : rgb_colour(0, 255, 0);
            // Outside the Earth's disc in every view. 250 m: a 10 km circle,
            // about 0.6 pixel, so only its centre pixel shows.
            PlaceDebris(1, 1, 7000, 7000, 7000, c.speed, 0, 0, 250, kOwn);
            const ViewPoint at = ProjectToView(c.view, 7000, 7000, 7000);
            const std::vector<Colour> expected = ScreenAfter([&] {
                if (c.circle) {
                    draw_circle(at.u, at.v, 10, c.colour);
                } else {
                    set_pixel(at.u, at.v, c.colour);
                }
            });
            EXPECT_TRUE(DebrisDrawn(c.view) == expected)
                << c.speed << " km/s, view " << GlobeViewText(c.view) << ", " << c.speeds << ", " << c.uniform;
        }
    });
}

TEST(GlobeDisplay, OnlyFlyingDebrisAboveTheSurfaceAndFacingTheViewerIsDrawn) {
    AfterStartUp([] {
        Sim.CentralRadius = 6371;
        Sim.DisplaySpeeds = "No";
        Sim.UniformColourName = "No";
        const struct {
            double state, x, y, z;
            bool drawn;
        } cases[] = {
            {1.2, -7000, 0, 0, true},   {2, -7000, 0, 0, true},   {1, -7000, 0, 0, false},  // landed: a mark's
            {0.5, -7000, 0, 0, false},  {1.2, -6371, 0, 0, false},                           // at the surface
            {1.2, -6371.001, 0, 0, true},
            {1.2, 100, 2000, 3000, false},  // behind, inside the Front view's disc: hidden
            {1.2, 100, 7000, 0, true},      // behind, outside it
            {1.2, 0, 6500, 0, true},        // on the dividing plane
        };
        for (const auto& c : cases) {
            PlaceDebris(1, 1, c.x, c.y, c.z, 0, 0, 0, 100, kOwn);
            Sim.ParticleState[1][1] = c.state;
            const std::vector<Colour> screen = DebrisDrawn(GlobeViewName::Front);
            EXPECT_EQ(screen != Nothing(), c.drawn) << c.state << " at " << c.x << ' ' << c.y << ' ' << c.z;
        }
    });
}

TEST(GlobeDisplay, BodiesAreCirclesOfTwiceTheirSizeWhereverTheyAre) {
    AfterStartUp([] {
        Sim.CentralRadius = 6371;
        Sim.Scenario = kCarolina;
        GlobeRun run;
        SetBodyPresets(run);
        run.GlobeView = GlobeViewName::Back;  // seen from +x: (y, z)
        run.BodyX[1] = -100;                   // behind, inside the disc: hidden
        run.BodyY[1] = 10;
        run.BodyZ[1] = 20;
        run.BodyX[2] = -1000;                  // behind, outside the disc: shown
        run.BodyY[2] = 7000;
        run.BodyZ[2] = 0;
        run.BodyX[3] = 100;                    // inside the Earth on the near side: shown
        run.BodyY[3] = -300;
        run.BodyZ[3] = 400;
        const std::vector<Colour> drawn = ScreenAfter([&] { DrawBodies(run); });
        const std::vector<Colour> expected = ScreenAfter([] {
            draw_circle(0, 21815, 50, rgb_colour(0, 255, 0));      // body 0, 25 km: a 50 km circle
            draw_circle(7000, 0, 14, rgb_colour(0, 0, 255));       // body 2
            draw_circle(-300, 400, 12, rgb_colour(255, 255, 255)); // body 3
            draw_circle(0, 22240, 28, rgb_colour(255, 255, 0));    // body 4
        });
        EXPECT_TRUE(drawn == expected);
    });
}

TEST(GlobeDisplay, NoDebrisIsDrawnBeforeTheImpact) {
    // A particle out to the left of the disc in the Front view, in black sky.
    std::vector<Colour> screen;
    RunGlobe(kSaginaw1, 20, [] { PlaceDebris(1, 1, -100, 9000, 0, 0, 0, 0, 100, kOwn); });
    Frame frame;
    ASSERT_TRUE(take_newest_frame(frame));
    for (uint32_t pixel : frame.pixels) ASSERT_NE(pixel, kOwn);
}

// A screen of scattered colours, so that a wrong pixel anywhere shows.
void FillWithNoise() {
    const ImageHandle screen = screen_image();
    const PixelRect all{0, 0, image_width(screen) - 1, image_height(screen) - 1};
    std::vector<Colour> pixels(static_cast<size_t>(image_width(screen)) * image_height(screen));
    uint32_t s = 7;
    for (Colour& p : pixels) {
        s = s * 1664525u + 1013904223u;
        p = 0xFF000000u | (s >> 8);
    }
    write_screen_rect(all, pixels);
}

TEST(GlobeDisplay, TheKeptDiscIsTheDrawnDisc) {
    // Over a screen that is not cleared (trails kept), the kept pixels put
    // back give the screen the circles themselves give, with and without the
    // halo, and again after the window changes.
    AfterStartUp([] {
        ForgetEarthDiscPixels();
        SetGlobeEntryWindow();
        for (const bool halo : {true, false, true}) {
            for (int frame = 0; frame < 2; ++frame) {
                set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
                FillWithNoise();
                DrawEarthAndHalo(halo);
                const std::vector<Colour> kept = ScreenPixels();
                FillWithNoise();
                DrawEarthDisc();
                if (halo) DrawAtmosphereHalo();
                EXPECT_TRUE(kept == ScreenPixels()) << "halo " << halo << ", frame " << frame;
            }
            Sim.WindowX1 -= 1000;  // a changed window draws anew
            Sim.WindowY2 += 3000;
        }
    });
}

}  // namespace

TEST(GlobeDisplay, AClearedFrameFromTheKeptDiscIsAClearAndTheDrawnDisc) {
    // Whatever was drawn since, and when the halo, the window, the view port,
    // the background or the screen's kept copy change between frames, a
    // frame started from the kept disc is the cleared screen with the circles.
    AfterStartUp([] {
        ForgetEarthDiscPixels();
        SetGlobeEntryWindow();
        struct Change {
            const char* name;
            bool halo;
            std::function<void()> apply;
        };
        const Change changes[] = {
            {"none", true, [] {}},
            {"drawing over the disc", true,
             [] {
                 draw_line(-9000, -5000, 9000, 5000, kOwn);
                 draw_circle(0, 0, 5000, kOwn);
                 print_text_at(700, 480, "over the disc");
             }},
            {"noise everywhere", true, [] { FillWithNoise(); }},
            {"no halo", false, [] { draw_line(-9000, 5000, 9000, -5000, kOwn); }},
            {"the halo again", true, [] {}},
            {"another background", true, [] { set_colour(kOwn, rgb_colour(0, 0, 90)); }},
            {"the black background", true, [] { set_colour(kOwn, rgb_colour(0, 0, 0)); }},
            {"a narrow view port", true, [] { set_view_port(200, 100, 1000, 600); }},
            {"the whole screen", true, [] { set_whole_screen_view_port(); }},
            {"another kept copy", true, [] { keep_screen_rect({0, 0, 10, 10}); }},
            {"a wider window", true, [] { Sim.WindowX1 -= 2000; }},
            {"a frame with trails kept in another window", true,
             [] {
                 Sim.WindowX2 += 1500;
                 set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
                 DrawEarthAndHalo(true);
             }},
        };
        for (const Change& c : changes) {
            for (int frame = 0; frame < 2; ++frame) {
                SCOPED_TRACE(testing::Message() << c.name << ", frame " << frame);
                if (frame == 0) c.apply();
                set_window_coordinates(Sim.WindowX1, Sim.WindowY1, Sim.WindowX2, Sim.WindowY2);
                ClearAndDrawEarthAndHalo(c.halo);
                const std::vector<Colour> kept = ScreenPixels();
                clear_screen();
                DrawEarthDisc();
                if (c.halo) DrawAtmosphereHalo();
                EXPECT_TRUE(kept == ScreenPixels());
                draw_line(-3000, -3000, 3000, 3000, kOwn);  // drawn over before the next frame
            }
        }
    });
}
