/*
 * Typesets a Markdown manual into an A4 PDF. The Markdown is read whole and laid out by a
 * QTextDocument subclass whose picture lookup searches the Markdown's folder, then each extra
 * picture folder. The result is printed through a QPdfWriter into memory, checked, and written to
 * its path in one step. Pictures wider than 90% of the text width are scaled down to it.
 */
#include "resources/manual_pdf.h"

#include "imaging/fonts.h"
#include "platform/file_io.h"
#include "platform/version.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

namespace {

// Finds pictures beside the Markdown file or in the extra picture folders.
class ManualDocument : public QTextDocument {
public:
    ManualDocument(QString markdownFolder, QStringList pictureFolders, double maxWidth)
        : m_folders(QStringList{std::move(markdownFolder)} + pictureFolders), m_maxWidth(maxWidth)
    {
    }

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        // Only image requests are answered from files; other resource types go straight to the
        // base class.
        if (type != QTextDocument::ImageResource) return QTextDocument::loadResource(type, name);
        // The name may arrive resolved against the Markdown file's folder already.
        QString relative = name.isRelative() ? name.path() : QString();
        QStringList candidates;
        if (name.isLocalFile()) {
            const QString file = name.toLocalFile();
            candidates << file;
            // A local path under the Markdown folder is cut back to its relative part, so the same
            // picture is also sought in the extra folders: for example, <folder>/img/a.png also
            // tries img/a.png in each picture folder.
            const QString base = m_folders.first() + QLatin1Char('/');
            if (file.startsWith(base)) relative = file.mid(base.size());
        }
        if (!relative.isEmpty())
            for (const QString& folder : m_folders)
                candidates << QDir(folder).filePath(relative);
        // Candidates are tried in order and the first that decodes wins: the exact file, then the
        // Markdown folder, then the extra folders as given. If none decodes, the base class
        // answers.
        for (const QString& file : candidates) {
            QImage picture(file);
            if (picture.isNull()) continue;
            if (picture.width() > m_maxWidth)
                picture = picture.scaledToWidth(static_cast<int>(m_maxWidth), Qt::SmoothTransformation);
            return picture;
        }
        return QTextDocument::loadResource(type, name);
    }

private:
    QStringList m_folders;
    double m_maxWidth;
};

} // namespace

Status WriteManualPdf(const QString& markdownPath, const QString& pdfPath, const QStringList& pictureFolders)
{
    auto text = readWholeFile(markdownPath, 16 << 20);
    if (!text) return Failure(text.error());

    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Quillary User Manual"));
        writer.setCreator(QStringLiteral("Quillary " QUILLARY_VERSION));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        writer.setResolution(150);

        // The text width in the document's units, which print() maps to the page.
        const QRectF page = writer.pageLayout().paintRectPixels(writer.resolution());
        // paintRectPixels measures at 150 dpi, and the 96/150 factor converts that to 96-per-inch
        // units. For example, A4's 210 mm less 36 mm of margins leaves 174 mm, about 1027.6 pixels
        // at 150 dpi and 657.6 units, so pictures are capped near 591.9 units.
        const double textWidth = page.width() * 96.0 / writer.resolution();
        ManualDocument doc(QFileInfo(markdownPath).absolutePath(), pictureFolders, textWidth * 0.9);
        doc.setBaseUrl(QUrl::fromLocalFile(QFileInfo(markdownPath).absolutePath() + QLatin1Char('/')));
        QFont font(TextFontFamily());
        font.setPointSizeF(10.5);
        doc.setDefaultFont(font);
        doc.setDefaultStyleSheet(QStringLiteral("code { font-family: DejaVu Sans Mono; }"));
        doc.setMarkdown(QString::fromUtf8(*text));
        doc.print(&writer);
    }
    // A PDF under 1000 bytes or without the %PDF header is taken as a failed typesetting, and
    // nothing is written.
    if (pdf.size() < 1000 || !pdf.startsWith("%PDF"))
        return Failure(QStringLiteral("%1: the manual could not be typeset").arg(pdfPath));
    return writeFileAtomically(pdfPath, pdf);
}
