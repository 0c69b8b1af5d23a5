/*
 * Previews a report, remembers where the user sent it, and later sends a second report to the same
 * place. ApercuAvecSortie() runs the modal preview and returns a SortieApercu that holds the
 * printer used or the path of the PDF written. The caller then gives the second report to
 * ImprimerALaSuite(), which picks its route from that outcome. If nothing was printed or saved,
 * that second call does nothing.
 */
#include "pilvo/statements/ui/chained_print.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"
#include "platform/report/ui/preview_dialog.h"
#include "platform/report/ui/printer_output.h"

namespace qor::pilvo {

SortieApercu::SortieApercu() = default;
SortieApercu::~SortieApercu() = default;
SortieApercu::SortieApercu(SortieApercu&&) noexcept = default;
SortieApercu& SortieApercu::operator=(SortieApercu&&) noexcept = default;

SortieApercu ApercuAvecSortie(report::Report& r, QWidget* parent) {
    SortieApercu sortie;
    if (report::headless()) {
        if (report::ui::preview(r, parent)) sortie.genre_ = SortieApercu::Genre::Tests;
        return sortie;
    }
    const std::shared_ptr<const report::Document> doc = r.render();
    report::ui::PreviewDialog apercu(r, doc, parent);
    // The preview's own print and save commands, kept, but with the printer and the file remembered.
    auto imprimante = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QString pdf;
    bool surImprimante = false;
    // Without this, the dialog's own handler would run as well as the one connected below.
    QObject::disconnect(apercu.printAction(), &QAction::triggered, &apercu, nullptr);
    QObject::connect(apercu.printAction(), &QAction::triggered, &apercu, [&] {
        imprimante->setDocName(doc->documentName);
        imprimante->setFromTo(1, apercu.pageCount());
        QPrintDialog dialogue(imprimante.get(), &apercu);
        dialogue.setMinMax(1, apercu.pageCount());
        dialogue.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialogue.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        if (dialogue.exec() != QDialog::Accepted) return;
        // Set only after a successful print; cancelling a later attempt does not clear it.
        if (apercu.printTo(*imprimante)) surImprimante = true;
    });
    QObject::disconnect(apercu.pdfAction(), &QAction::triggered, &apercu, nullptr);
    QObject::connect(apercu.pdfAction(), &QAction::triggered, &apercu, [&] {
        const QString nom = (doc->documentName.isEmpty() ? QStringLiteral("rapport") : doc->documentName) +
                            QStringLiteral(".pdf");
        const QString chemin = QFileDialog::getSaveFileName(&apercu, QStringLiteral("Enregistrer en PDF"), nom,
                                                            QStringLiteral("Documents PDF (*.pdf)"));
        if (!chemin.isEmpty() && apercu.saveAsPdf(chemin)) pdf = chemin;
    });
    apercu.setWindowState(apercu.windowState() | Qt::WindowMaximized);
    apercu.exec();
    // The printer wins when the user both printed and saved. Moving it out is possible now because
    // the handlers that refer to it can no longer run.
    if (surImprimante) {
        sortie.genre_ = SortieApercu::Genre::Imprimante;
        sortie.imprimante_ = std::move(imprimante);
    } else if (!pdf.isEmpty()) {
        sortie.genre_ = SortieApercu::Genre::Pdf;
        sortie.pdf_ = pdf;
    }
    return sortie;
}

void SortieApercu::ImprimerALaSuite(report::Report& suite) {
    switch (genre_) {
        case Genre::Aucune:
            return;
        case Genre::Tests:
            report::runHeadless(suite, *suite.render(), *report::headless());
            return;
        case Genre::Imprimante: {
            // The same printer and set-up; the job takes the second document's own name, every page.
            const auto doc = suite.render();
            imprimante_->setDocName(doc->documentName);
            // Clears the range chosen for the first document: pages 2 to 3, say, would otherwise
            // cut the second one too.
            imprimante_->setPrintRange(QPrinter::AllPages);
            imprimante_->setFromTo(0, 0);
            report::printDocument(suite, *doc, *imprimante_);
            return;
        }
        case Genre::Pdf: {
            const QFileInfo premier(pdf_);
            QString chemin = premier.dir().filePath(suite.documentName() + QStringLiteral(".pdf"));
            // The second file goes beside the first; if both paths are equal, " (2)" keeps it from
            // overwriting the file just saved.
            if (QFileInfo(chemin) == premier) chemin = premier.dir().filePath(suite.documentName() + QStringLiteral(" (2).pdf"));
            suite.printToPdf(chemin);
            return;
        }
    }
}

}  // namespace qor::pilvo
