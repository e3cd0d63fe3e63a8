/*
 * Inserts notes into a newest-first list by linear search.
 */
#include "store/Annotation.h"

void InsertAnnotationByDate(CAnnotationList& list, std::unique_ptr<CAnnotation> annotation) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it && (*it)->m_date < annotation->m_date) {
            list.insert(it, std::move(annotation));
            // The insert invalidates the iterator, so stop here.
            return;
        }
    }
    list.push_back(std::move(annotation));
}
