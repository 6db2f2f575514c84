/*
 * Builds a registry's tool descriptors by calling each maker once, in the makers' order. Find
 * rests on IndexOf, which scans that list in order and compares ids.
 */
#include "gui/core/toolregistry.h"

ToolDescriptor::ToolDescriptor(ToolId id, const char *buttonText, QString menuText, QString label,
                               QString icon, QKeySequence key, QString helpTopic)
    : Id(id), ButtonText(buttonText), MenuText(std::move(menuText)), Label(std::move(label)),
      Icon(std::move(icon)), Key(std::move(key)), HelpTopic(std::move(helpTopic))
{
}

ToolRegistry::ToolRegistry(const std::vector<ToolMaker> &makers)
{
    m_tools.reserve(makers.size());
    for (ToolMaker make : makers)
        m_tools.push_back(make());
}

int ToolRegistry::IndexOf(ToolId id) const
{
    for (size_t i = 0; i < m_tools.size(); ++i) {
        // Ids compare by their name text, so two ids made from separate but equal strings match.
        if (m_tools[i].Id == id)
            return int(i);
    }
    return -1;
}

const ToolDescriptor *ToolRegistry::Find(ToolId id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : &m_tools[size_t(index)];
}
