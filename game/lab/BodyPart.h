#pragma once
#include <string>

// What a face of a generated car body belongs to: the panel (its own object, so it can later sway,
// open or come off) and the surface it is drawn with.
struct BodyPart {
    enum class Panel { Body, Bonnet, Boot, FrontBumper, RearBumper, FenderL, FenderR, DoorFL, DoorFR, DoorRL, DoorRR, Count };
    enum class Surface { Paint, Glass, HeadLamp, TailLamp, Indicator, Trim, Count };

    Panel panel = Panel::Body;
    Surface surface = Surface::Paint;

    // The panel object's name ("Bonnet", "DoorFL" ...); the rear lid is "Tailgate" when asked, the
    // doors of a two-door car "DoorL" / "DoorR", and the fenders are the front ones.
    static std::string PanelName(Panel p, bool tailgate, bool twoDoors);
    // Resource path of a surface's shared material ("Materials/CarPaint", "Materials/Glass" ...).
    static const char* MaterialPath(Surface s);
};
