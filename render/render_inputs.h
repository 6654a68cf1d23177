#pragma once
// What drawing a mosaic reads of the shared state, and nothing it may not: the project,
// the working library, the options, the cell masks, the photo behind the cells and the
// platform services (progress is passed apart). The drawing functions take these
// instead of the whole workspace. A workspace converts to them on the call, so that a
// window, the CLI or a test passes its workspace as it is; the references stay valid as
// long as the workspace does.

#include "engine/workspace.h"

struct RenderInputs {
    RenderInputs(const Workspace& ws) // a view of the workspace, converted where passed
        : mproject(ws.mproject), mtilelib(ws.mtilelib), moptions(ws.moptions), shapeMasks(ws.shapeMasks),
          fullSizeImage(ws.fullSizeImage), mainImageScale(ws.mainImageScale), screenScale(ws.screenScale),
          idTextHeight(ws.workplanCfg.IDTextHeight), renderPath(ws.renderPath), platform(ws.platform)
    {
    }
    // The same inputs with other platform services: a render on a worker thread passes
    // an empty Platform, so that nothing pumps the window messages from there.
    RenderInputs(const RenderInputs& other, const Platform& otherPlatform)
        : mproject(other.mproject), mtilelib(other.mtilelib), moptions(other.moptions), shapeMasks(other.shapeMasks),
          fullSizeImage(other.fullSizeImage), mainImageScale(other.mainImageScale), screenScale(other.screenScale),
          idTextHeight(other.idTextHeight), renderPath(other.renderPath), platform(otherPlatform)
    {
    }
    RenderInputs(const RenderInputs&) = default;

    const TMosaicProject& mproject;
    const TTilelib& mtilelib; // the library whose indices TileID refers to
    const TmosaicOptions& moptions;
    const ShapeMasks& shapeMasks;
    const QImage& fullSizeImage; // the cropped photo, for blending and the background
    double mainImageScale;
    float screenScale;
    float idTextHeight; // the font size of the tile numbers in the tile-ID views
    RenderPath renderPath;
    const Platform& platform;
};
