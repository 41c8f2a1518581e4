#include "output/einvoice_schema.h"

#include <QFile>
#include <QRegularExpression>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlversion.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// The schema files are a resource of this static library: registered by name, outside any
// namespace, before the first read.
static void registraRisorseTracciato()
{
    Q_INIT_RESOURCE(einvoice_schema);
}

namespace fatturapa
{

namespace
{

#if LIBXML_VERSION >= 21200
using ErroreXml = const xmlError *;
#else
using ErroreXml = xmlError *;
#endif

// The schema files by an address libxml2 reads through the input callbacks below, never the
// network: the import of the signature schema is rewritten to the bundled copy.
constexpr char kIndirizzo[] = "qrc:/output/fatturapa/";
constexpr char kSchema[] = "Schema_del_file_xml_FatturaPA_v1.2.2.xsd";
constexpr char kFirma[] = "xmldsig-core-schema.xsd";
constexpr char kSpazioFirma[] = "http://www.w3.org/2000/09/xmldsig#";

QString risorsa(const char *nome)
{
    return QStringLiteral(":/output/fatturapa/") + QString::fromUtf8(nome);
}

// --- libxml2's reading of the bundled files --------------------------------------------------

struct LetturaRisorsa {
    QByteArray dati;
    qsizetype posizione = 0;
};

int risorsaNostra(const char *uri)
{
    return uri != nullptr && std::strncmp(uri, kIndirizzo, sizeof(kIndirizzo) - 1) == 0;
}

void *apriRisorsa(const char *uri)
{
    QFile file(risorsa(uri + sizeof(kIndirizzo) - 1));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return new LetturaRisorsa{file.readAll(), 0};
}

int leggiRisorsa(void *contesto, char *buffer, int quanti)
{
    auto *r = static_cast<LetturaRisorsa *>(contesto);
    const qsizetype n = std::min<qsizetype>(quanti, r->dati.size() - r->posizione);
    std::memcpy(buffer, r->dati.constData() + r->posizione, size_t(n));
    r->posizione += n;
    return int(n);
}

int chiudiRisorsa(void *contesto)
{
    delete static_cast<LetturaRisorsa *>(contesto);
    return 0;
}

// --- errors -------------------------------------------------------------------------------------

// What an error of libxml2 says that we use: its text only to tell two faults of one code apart
// and to read the names of the elements expected; none of it reaches the user.
struct ErroreRaccolto {
    int codice = 0;
    int riga = 0;
    bool avviso = false;
    xmlNodePtr nodo = nullptr;
    QString testo;
};

void raccogli(void *lista, ErroreXml e)
{
    if (lista == nullptr || e == nullptr)
        return;
    static_cast<std::vector<ErroreRaccolto> *>(lista)->push_back(
        {e->code, e->line, e->level == XML_ERR_WARNING, static_cast<xmlNodePtr>(e->node),
         QString::fromUtf8(e->message ? e->message : "")});
}

// The thread's structured error handler set to the list for a scope (libxml2 prints to stderr
// otherwise), the previous one put back after.
class CatturaErrori
{
  public:
    explicit CatturaErrori(std::vector<ErroreRaccolto> *lista)
        : m_funzione(xmlStructuredError), m_contesto(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(lista, raccogli);
    }
    ~CatturaErrori() { xmlSetStructuredErrorFunc(m_contesto, m_funzione); }
    CatturaErrori(const CatturaErrori &) = delete;
    CatturaErrori &operator=(const CatturaErrori &) = delete;

  private:
    xmlStructuredErrorFunc m_funzione;
    void *m_contesto;
};

// --- the compiled schema ------------------------------------------------------------------------

struct SchemaCompilato {
    xmlDocPtr documento = nullptr; // kept: the compiled schema points into it
    xmlSchemaPtr schema = nullptr;
};

// Compiled once for the process. Network access stays off: the files are read from the resources,
// and any other address libxml2 might be asked for (a DTD, a web address) is refused. No XML
// catalog of the machine (/etc/xml/catalog, XML_CATALOG_FILES) may send an address elsewhere.
const SchemaCompilato &schemaCompilato()
{
    static const SchemaCompilato compilato = [] {
        SchemaCompilato s;
        registraRisorseTracciato();
        xmlInitParser();
        xmlCatalogSetDefaults(XML_CATA_ALLOW_NONE);
        xmlRegisterInputCallbacks(risorsaNostra, apriRisorsa, leggiRisorsa, chiudiRisorsa);
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        QFile file(risorsa(kSchema));
        if (!file.open(QIODevice::ReadOnly))
            return s;
        const QByteArray testo = file.readAll();
        std::vector<ErroreRaccolto> errori;
        CatturaErrori cattura(&errori);
        const QByteArray indirizzo = QByteArray(kIndirizzo) + kSchema;
        s.documento = xmlReadMemory(testo.constData(), int(testo.size()), indirizzo.constData(), nullptr,
                                    XML_PARSE_NONET);
        if (s.documento == nullptr)
            return s;
        const QByteArray firma = QByteArray(kIndirizzo) + kFirma;
        for (xmlNodePtr n = xmlDocGetRootElement(s.documento)->children; n != nullptr; n = n->next) {
            if (n->type != XML_ELEMENT_NODE || !xmlStrEqual(n->name, BAD_CAST "import"))
                continue;
            xmlChar *spazio = xmlGetProp(n, BAD_CAST "namespace");
            if (spazio != nullptr && xmlStrEqual(spazio, BAD_CAST kSpazioFirma))
                xmlSetProp(n, BAD_CAST "schemaLocation", BAD_CAST firma.constData());
            xmlFree(spazio);
        }
        xmlSchemaParserCtxtPtr contesto = xmlSchemaNewDocParserCtxt(s.documento);
        xmlSchemaSetParserStructuredErrors(contesto, raccogli, &errori);
        s.schema = xmlSchemaParse(contesto);
        xmlSchemaFreeParserCtxt(contesto);
        return s;
    }();
    return compilato;
}

// --- faults -------------------------------------------------------------------------------------

GuastoTracciato::Genere genere(const ErroreRaccolto &e)
{
    switch (e.codice) {
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
        return GuastoTracciato::Valore;
    case XML_SCHEMAV_CVC_PATTERN_VALID:
        return GuastoTracciato::Forma;
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
        return GuastoTracciato::Corto;
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
        return GuastoTracciato::Lungo;
    case XML_SCHEMAV_CVC_LENGTH_VALID:
        return GuastoTracciato::Lunghezza;
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
        return GuastoTracciato::Cifre;
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
        return GuastoTracciato::Limiti;
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3:
        return GuastoTracciato::Tipo;
    case XML_SCHEMAV_ELEMENT_CONTENT:
        return e.testo.contains(QLatin1String("Missing child")) ? GuastoTracciato::Mancante
                                                                : GuastoTracciato::NonPrevisto;
    default:
        return GuastoTracciato::Altro;
    }
}

QString testoXml(xmlChar *t)
{
    const QString r = t != nullptr ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString();
    xmlFree(t);
    return r;
}

// The names the schema expected there, read from " Expected is ( A, B )".
QStringList attesi(const QString &testo)
{
    QStringList nomi;
    const qsizetype inizio = testo.indexOf(QLatin1String("Expected is"));
    const qsizetype aperta = inizio < 0 ? -1 : testo.indexOf(QLatin1Char('('), inizio);
    const qsizetype chiusa = aperta < 0 ? -1 : testo.indexOf(QLatin1Char(')'), aperta);
    if (chiusa < 0)
        return nomi;
    static const QRegularExpression spazio(QStringLiteral("^\\{[^}]*\\}"));
    for (QString nome : testo.mid(aperta + 1, chiusa - aperta - 1).split(QLatin1Char(','))) {
        nome = nome.trimmed().remove(spazio);
        if (!nome.isEmpty() && !nome.startsWith(QLatin1Char('#')))
            nomi << nome;
    }
    return nomi;
}

GuastoTracciato guasto(const ErroreRaccolto &e)
{
    GuastoTracciato g;
    g.genere = genere(e);
    g.codice = e.codice;
    g.riga = e.riga;
    xmlNodePtr n = e.nodo;
    if (n == nullptr)
        return g;
    if (n->type == XML_ATTRIBUTE_NODE) {
        g.valore = testoXml(xmlNodeGetContent(n));
        g.percorso.prepend(QLatin1Char('@') + QString::fromUtf8(reinterpret_cast<const char *>(n->name)));
        n = n->parent;
    } else if (n->type == XML_ELEMENT_NODE && xmlFirstElementChild(n) == nullptr) {
        g.valore = testoXml(xmlNodeGetContent(n));
    }
    for (; n != nullptr && n->type == XML_ELEMENT_NODE; n = n->parent) {
        g.percorso.prepend(QString::fromUtf8(reinterpret_cast<const char *>(n->name)));
        if (!xmlStrEqual(n->name, BAD_CAST "DettaglioLinee"))
            continue;
        for (xmlNodePtr f = xmlFirstElementChild(n); f != nullptr; f = xmlNextElementSibling(f))
            if (xmlStrEqual(f->name, BAD_CAST "NumeroLinea"))
                g.linea = testoXml(xmlNodeGetContent(f)).trimmed();
    }
    if (g.genere == GuastoTracciato::Mancante || g.genere == GuastoTracciato::NonPrevisto)
        g.attesi = attesi(e.testo);
    if (g.riga == 0 && e.nodo != nullptr)
        g.riga = int(xmlGetLineNo(e.nodo));
    return g;
}

} // namespace

QList<GuastoTracciato> VALIDA_TRACCIATO_PA(const QByteArray &xml)
{
    // One validation at a time: the handler of the thread and libxml2's global state stay ours.
    static std::mutex mutex;
    const std::lock_guard<std::mutex> blocco(mutex);
    QList<GuastoTracciato> guasti;
    const SchemaCompilato &s = schemaCompilato();
    if (s.schema == nullptr) {
        GuastoTracciato g;
        g.genere = GuastoTracciato::Schema;
        guasti << g;
        return guasti;
    }
    std::vector<ErroreRaccolto> errori;
    CatturaErrori cattura(&errori);
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> documento(
        xmlReadMemory(xml.constData(), int(xml.size()), "fattura.xml", nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!documento) {
        GuastoTracciato g;
        g.genere = GuastoTracciato::Illeggibile;
        for (const ErroreRaccolto &e : errori)
            if (!e.avviso) {
                g.riga = e.riga;
                g.codice = e.codice;
                break;
            }
        guasti << g;
        return guasti;
    }
    errori.clear();
    const std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxtPtr)> contesto(
        xmlSchemaNewValidCtxt(s.schema), xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidStructuredErrors(contesto.get(), raccogli, &errori);
    const int esito = xmlSchemaValidateDoc(contesto.get(), documento.get());
    // One fault an element: a value outside a pattern is also "not of its type" right after.
    std::vector<xmlNodePtr> visti;
    for (const ErroreRaccolto &e : errori) {
        if (e.avviso)
            continue;
        if (e.nodo != nullptr) {
            if (std::find(visti.begin(), visti.end(), e.nodo) != visti.end())
                continue;
            visti.push_back(e.nodo);
        }
        guasti << guasto(e);
    }
    if (esito != 0 && guasti.isEmpty()) {
        GuastoTracciato g;
        g.codice = esito;
        guasti << g;
    }
    return guasti;
}

} // namespace fatturapa
