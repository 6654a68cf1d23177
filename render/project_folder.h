#pragma once
// Project folders: a saved project with everything it needs to be opened again without
// the library folder or the photo it was made from.
//
//   "ready"              the ready picture of every tile of the working library
//   "imagelib.dat"       the working library, its root being the folder
//   "mainimage.jpg"      fullSizeImage
//   "Mosaic.Prj"         the project, its RootPath being the folder
//   "MosaicPicture.jpg"  the picture the main window shows
//   "fingerprints.dat"   the tiles' look-alike fingerprints, when the library had them
//   "SimilarTiles.cfg"   "similar-as-one=1" when "Treat similar photos as one" is on;
//                        absent otherwise, so Mosaic.Prj never changes for the option
//
// Both operations stop at the first failure and return its message (naming the file).

#include "platform/result.h"

#include <QImage>
#include <QString>

class Progress;
class Workspace;

// Writes the project folder `folder` (created when missing): every tile's ready
// picture, the working library pointed at the folder, fullSizeImage, the project with
// RootPath set to the folder, and `mosaicPicture`. The whole new project is written to
// a hidden staging folder inside `folder` and switched in only when all of it is on
// disk, so a save that fails or is killed at any moment leaves the folder holding the
// old project whole or (after the next open or save completes the switch) the new one
// whole, never a mix of the two; an interrupted save's temporary files are removed by
// the next save or open. A failed save leaves the library's root and RootPath as they
// were. Re-saving into the folder the project already lives in links its pictures. A folder whose path does not fit the
// project's 250-character 8-bit RootPath (too long, or characters the code page lacks) is refused before anything is
// written, since the project could not be saved into it or opened from it; so is a library with a tile file name that
// has folders in it ("../x"). Later files are not written after a failure. Progress per tile copied, 0 at the end.
// `mosaicPictureJpeg`, when given and not empty, is `mosaicPicture` already encoded as
// MosaicPicture.jpg would be, written as it is.
Status SaveProjectFolder(Workspace& ws, const QString& folder, const QImage& mosaicPicture, Progress* progress,
                         const QByteArray* mosaicPictureJpeg = nullptr);

// Opens a project folder, given as the folder or its "Mosaic.Prj": completes or undoes
// a save that was cut short (see SaveProjectFolder), loads the project,
// the folder's library and main picture, rebuilds the shape masks, sets mainImageScale
// (fullSizeImage pixels per working-canvas pixel), draws the final mosaic into
// `mainView` at PreviewScale (Draw_MosaicToView, mode 50) and sets Rendered.
// A folder without "Mosaic.Prj", "imagelib.dat" or "mainimage.jpg", or whose files do
// not load, is refused with the reason and leaves mproject, moptions, mtilelib,
// fullSizeImage, mainImageScale and the shape masks as they were. When the files load
// but the drawing fails (a tile picture missing from "ready"), the project is open but
// not rendered (Rendered false) and the drawing's message is returned.
Status OpenMosaicProject(Workspace& ws, const QString& projectFile, QImage& mainView, Progress* progress);
// Everything OpenMosaicProject does but the drawing: the project, its library, its main
// picture and the masks are loaded (or, refused, left as they were) and Rendered is
// false. For callers that draw the mosaic their own way (the print-size export).
Status LoadMosaicProjectFolder(Workspace& ws, const QString& projectFile);

// Whether the project folder asks for "Treat similar photos as one" (OpenMosaicProject
// sets the workspace's option from it).
bool ReadSimilarAsOne(const QString& folder);
