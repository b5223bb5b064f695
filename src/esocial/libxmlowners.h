#pragma once

// Owners for what libxml2 hands out, so every document is freed on every path.
#include <libxml/tree.h>
#include <memory>

namespace kelm::esocial
{

struct XmlDocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

} // namespace kelm::esocial
