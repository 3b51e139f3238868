# The documents' change counts (DocState.cpp), kept inside the office by one modify listener per office.
#
# The listener is called inside the office's own edits, a key being typed among them. It counts there and
# then, in Python, which dispatches none of the office's waiting events (Basic does, at the 16th step of a
# run, and a key dispatched inside another is typed twice or lost). So a read after a change always counts
# it, and nothing is queued or posted for later.
#
# Per document counted: the key the program gave it, the document while it is open, and
#   edits   changes that left it modified (a save, changes discarded and the closing are none),
#   events  every modify event (the text may change back to unmodified, by undo),
#   stored  the edit count at which our last store wrote the document as it stood (read before it).
# The first edit after a read leaves an empty file at the changed note, and the modified note exists
# exactly while the document is modified: once the office is gone the program still knows, without a call.
#
# Never hold the lock across a call into the office: its own thread may be waiting for us in the listener.
import os
import threading

import unohelper
from com.sun.star.beans import PropertyValue
from com.sun.star.lang import XEventListener
from com.sun.star.util import XModifyListener

_lock = threading.Lock()
_docs = {}  # key: _Counted, closed ones too (their last counts)
_open = []  # the _Counted of documents still open, searched at each event


class _Counted:
    def __init__(self, doc, key):
        self.doc = doc
        self.key = key
        self.edits = 0
        self.events = 0
        self.stored = -1
        self.storing = None  # the thread of a store of ours under way
        self.changed_note = ""
        self.changed_noted = False
        self.modified_note = ""
        self.modified_noted = False
        self.closed = False


def _touch(path):
    try:
        os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_NOFOLLOW, 0o600))
    except OSError:
        pass


def _remove(path):
    try:
        os.unlink(path)
    except OSError:
        pass


def _at(doc):
    for c in _open:
        if c.doc == doc:
            return c
    return None


# After the document's modified state was read: the modified note follows it, and an edit leaves the changed note.
def _noted(c, modified, edit):
    if modified != c.modified_noted and c.modified_note:
        (_touch if modified else _remove)(c.modified_note)
        c.modified_noted = modified
    if edit and c.changed_note and not c.changed_noted:
        _touch(c.changed_note)
        c.changed_noted = True


class _Listener(unohelper.Base, XModifyListener, XEventListener):
    def modified(self, event):
        try:
            doc = event.Source
            modified = doc.isModified()
        except Exception:
            return
        with _lock:
            c = _at(doc)
            if c is None:
                return
            c.events += 1
            # A store of ours changes statistics and fields as it writes, on its own thread; the user's keys
            # come on the office's main thread, during the store too.
            edit = modified and c.storing != threading.get_ident()
            if edit:
                c.edits += 1
            _noted(c, modified, edit)

    def disposing(self, event):
        with _lock:
            c = _at(event.Source)
            if c is not None:
                c.closed = True
                c.doc = None
                _open.remove(c)


_listener = None


def _counted(doc, key, changed_note, modified_note):
    """The document's entry, made and listened to at its first count; None for an unknown key without doc."""
    global _listener
    with _lock:
        c = _docs.get(key)
        if c is None and doc is not None:
            c = _Counted(doc, key)
            _docs[key] = c
            _open.append(c)
            if _listener is None:
                _listener = _Listener()
            listener = _listener
        else:
            listener = None
        if c is not None:
            if changed_note:
                c.changed_note = changed_note
            if modified_note:
                c.modified_note = modified_note
    if listener is not None:
        doc.addModifyListener(listener)
        # Modified before it was counted: the note says so from now on.
        modified = doc.isModified()
        with _lock:
            _noted(c, modified, False)
    return c


def _answer(c, *more):
    return (c.edits, "", c.closed, c.events) + more


def Counts(doc, key, pages, changed_note, modified_note):
    """(edits, failure, closed, events, modified): the counts now; the changes up to here are read."""
    try:
        c = _counted(doc, key, changed_note, modified_note)
        if c is None:
            return (-1, "not counted")
        modified = False
        if not c.closed:
            if pages:
                # The office's own layout of its pages reports changes too: they are counted before the answer.
                ctl = c.doc.getCurrentController()
                if ctl is not None:
                    ctl.PageCount
            modified = c.doc.isModified()
        with _lock:
            if c.changed_noted:
                c.changed_noted = False
                _remove(c.changed_note)
            return _answer(c, modified)
    except Exception as e:
        return (-1, str(e))


def _properties(filter_name):
    name = PropertyValue()
    name.Name = "FilterName"
    name.Value = filter_name
    overwrite = PropertyValue()
    overwrite.Name = "Overwrite"
    overwrite.Value = True
    return (name, overwrite)


def Store(doc, key, url, filter_name, as_url, changed_note, modified_note):
    """Writes the document to url, as its new location when as_url. (stored, failure, closed, events, modified):
    stored is the edit count at which the file holds the document. It is read before the store: the office
    handles the teacher's waiting keys inside a store, and an edit made then may be missing from the file, so
    it stays unsaved. The store's own changes (statistics, fields), made on this thread, are no edits."""
    try:
        c = _counted(doc, key, changed_note, modified_note)
        with _lock:
            c.storing = threading.get_ident()
            stored = c.edits
        try:
            if as_url:
                doc.storeAsURL(url, _properties(filter_name))
            else:
                doc.storeToURL(url, _properties(filter_name))
        finally:
            with _lock:
                c.storing = None
        with _lock:
            typed = c.edits != stored
        if typed and as_url and not doc.isModified():
            # The store marked the document saved over edits it may not hold.
            doc.setModified(True)
        with _lock:
            c.stored = stored
            return (stored, "", c.closed, c.events, False)
    except Exception as e:
        return (-1, str(e))


def MarkStored(doc, key, at):
    """The document counts as unmodified when nothing changed it since our last store wrote it, or since
    its edit count stood at at (>= 0: a copy of it was stored, read at that count).
    (edits, failure, closed, events, modified)."""
    try:
        c = _counted(doc, key, "", "")
        with _lock:
            stored = at if at >= 0 else c.stored
            ok = stored >= 0 and stored == c.edits
        if ok:
            doc.setModified(False)
            with _lock:
                # A key that came between the check and the reset counted: the document is modified again.
                again = c.edits != stored
            if again:
                doc.setModified(True)
        modified = doc.isModified()
        with _lock:
            return _answer(c, modified)
    except Exception as e:
        return (-1, str(e))


def Unhook():
    """Before the office terminates: no listener of ours stays on a document."""
    global _listener
    with _lock:
        docs = [c.doc for c in _open]
        listener = _listener
        _docs.clear()
        _open.clear()
        _listener = None
    for doc in docs:
        try:
            doc.removeModifyListener(listener)
        except Exception:
            pass
    return (0, "")


def Ready():
    """The start's first call: this module runs in the office's Python."""
    return (0, "")


g_exportedScripts = (Counts, Store, MarkStored, Unhook, Ready)
