#pragma once
// A document previewed, then a second one sent where the user printed the first: the same printer
// set-up (no print dialog, no preview), the PDF file's folder under the second document's own name,
// or the headless folder of the tests.
#include <QString>
#include <memory>

class QPrinter;
class QWidget;

namespace qor::report {
class Report;
}

namespace qor::pilvo {

class SortieApercu {
  public:
    SortieApercu();
    ~SortieApercu();
    SortieApercu(SortieApercu&&) noexcept;
    SortieApercu& operator=(SortieApercu&&) noexcept;

    // True once the previewed document went wholly to a printer or a file.
    bool Imprime() const { return genre_ != Genre::Aucune; }
    // Sends `suite` to the same output, without dialog. Throws report::ReportError on failure.
    void ImprimerALaSuite(report::Report& suite);

  private:
    friend SortieApercu ApercuAvecSortie(report::Report& r, QWidget* parent);
    enum class Genre { Aucune, Imprimante, Pdf, Tests };
    Genre genre_ = Genre::Aucune;
    std::unique_ptr<QPrinter> imprimante_;
    QString pdf_;
};

// Shows the report's preview (maximised); tells where the user printed it, if anywhere.
SortieApercu ApercuAvecSortie(report::Report& r, QWidget* parent);

}  // namespace qor::pilvo
