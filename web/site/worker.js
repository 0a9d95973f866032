// The page's worker: it loads the module (d88web) as soon as the page asks
// ({prepare}) and reads the files the page sends, one at a time, each
// through slices of its File, so that the page stays responsive and a large
// archive is never in memory whole. A file may also come as its name and
// bytes ({name, bytes}), which are read from the module's memory, and a
// folder as the tree of what it holds ({folder, entries}), walked as
// d88info walks one. Everything the module hands out goes to the page at
// once, with the number of the file it belongs to.
//
// The same script also serves the page's sector worker, which reads one
// sector of a file again when the page asks for it ({sector}).
'use strict';

let current = -1;
let loaded = null;

function post(message, transfer) {
    self.postMessage(Object.assign({file: current}, message), transfer || []);
}

function load() {
    if (loaded === null) {
        loaded = d88web({
            d88webEmit(kind, first, second, number) {
                post({type: kind, first, second, number}, [first.buffer, second.buffer]);
            },
            d88webProgress(done, total) {
                post({type: 'progress', done, total});
            },
            d88webSector(facts, bytes) {
                self.postMessage({type: 'sector', facts: JSON.parse(facts), bytes}, [bytes.buffer]);
            },
        });
    }
    return loaded;
}

// A NUL-terminated copy of the text in the module's memory, to be freed.
function cString(module, text) {
    const bytes = new TextEncoder().encode(text);
    const at = module._malloc(bytes.length + 1);
    module.HEAPU8.set(bytes, at);
    module.HEAPU8[at + bytes.length] = 0;
    return at;
}

// Calls the module with texts as C strings, freed after.
function withTexts(module, texts, call) {
    const strings = texts.map((text) => cString(module, text));
    try {
        return call(...strings);
    } finally {
        strings.forEach((at) => module._free(at));
    }
}

// How each name is compared as d88info sorts a folder's entries: by its
// UTF-8 bytes.
const encoder = new TextEncoder();
function byteOrder(a, b) {
    const x = a.bytes;
    const y = b.bytes;
    for (let i = 0; i < x.length && i < y.length; ++i) {
        if (x[i] !== y[i]) {
            return x[i] - y[i];
        }
    }
    return x.length - y.length;
}

// What the page was given, in reading order: each file given as it is
// (read as told by its bytes), and each folder walked as d88info walks one,
// its entries sorted by name in byte order, each folder where its name
// falls, a file taken only by its name's ending (as an image or an
// archive), and a note for each folder that cannot be read.
function plan(module, items) {
    const planned = [];
    const walk = (folder, path) => {
        if (folder.error) {
            planned.push({note: true, path, reason: folder.error});
        }
        const entries = folder.entries.map((entry) => Object.assign({bytes: encoder.encode(entry.name)}, entry));
        entries.sort(byteOrder);
        for (const entry of entries) {
            const child = path + '/' + entry.name;
            if (entry.folder) {
                walk(entry, child);
                continue;
            }
            const takenAs = withTexts(module, [entry.name], (name) => module._d88webTakenAs(name));
            if (takenAs !== 0) {
                planned.push({name: child, file: entry.file, error: entry.error, readAs: takenAs});
            }
        }
    };
    items.forEach((item, given) => {
        if (item.folder !== undefined) {
            walk(item, item.folder);
        } else {
            planned.push({name: item.name, file: item, readAs: 0, given});
        }
    });
    return planned;
}

// Reads one planned file: 0 given, 1 found as an image, 2 as an archive.
function readOne(module, item) {
    const file = item.file;
    const inMemory = !item.error && !(file instanceof Blob);
    const size = item.error ? 0 : inMemory ? file.bytes.length : file.size;
    // The page keeps the file, to read a sector of it again: a File, or
    // the bytes it gave by their place in the set.
    const source = item.error ? null : inMemory ? {given: item.given} : file;
    post({type: 'begin', name: item.name, size, readAs: item.readAs, source});
    let bytes = 0;
    try {
        withTexts(module, [item.name, item.error || ''], (name, reason) => {
            if (item.error) {
                module._d88webUnreadable(name, reason, item.readAs === 2 ? 1 : 0);
            } else if (inMemory) {
                bytes = module._malloc(Math.max(1, size));
                if (bytes === 0) {
                    throw new Error('out of memory');
                }
                module.HEAPU8.set(file.bytes, bytes);
                module._d88webReadBytes(name, bytes, size);
            } else if (item.readAs === 0) {
                module.d88webFile = file;
                module._d88webReadFile(name, size);
            } else {
                module.d88webFile = file;
                module._d88webReadFound(name, size, item.readAs === 2 ? 1 : 0);
            }
        });
    } catch (error) {
        // The module stopped (out of memory, say): what it showed of the
        // file stands, and a new one reads the next files.
        post({type: 'failed', message: 'the page could not finish reading it: ' + error});
        return false;
    } finally {
        module.d88webFile = null;
    }
    module._free(bytes);
    return true;
}

async function readSet(items) {
    let module;
    try {
        module = await load();
    } catch (error) {
        post({type: 'failed', message: 'the page cannot start its reader: ' + error});
        post({type: 'done'});
        return;
    }
    const planned = plan(module, items);
    post({type: 'plan', total: planned.filter((item) => !item.note).length});
    module._d88webStart();
    let index = 0;
    for (const item of planned) {
        if (item.note) {
            withTexts(module, [item.path, item.reason], (path, reason) => module._d88webFolderNote(path, reason));
            continue;
        }
        current = index++;
        if (!readOne(module, item)) {
            loaded = null;
            module = await load();
            module._d88webStart();
        }
        post({type: 'end'});
    }
    current = -1;
    module._d88webFinish();
    post({type: 'done'});
}

// One sector of an image read again: the file as it was read, the image's
// number in it, the disk, and the sector's track and place in its listing.
async function readSector(request) {
    let module;
    try {
        module = await load();
    } catch (error) {
        self.postMessage({type: 'sector', facts: {}, bytes: new Uint8Array(0), error: String(error)});
        return;
    }
    const file = request.file;
    const inMemory = !(file instanceof Blob);
    const size = inMemory ? file.bytes.length : file.size;
    let bytes = 0;
    try {
        if (inMemory) {
            bytes = module._malloc(Math.max(1, size));
            module.HEAPU8.set(file.bytes, bytes);
        } else {
            module.d88webFile = file;
        }
        withTexts(module, [request.name], (name) => module._d88webReadSector(name, size, bytes, request.readAs,
            request.image, request.disk, request.track, request.index));
    } catch (error) {
        loaded = null;
        self.postMessage({type: 'sector', facts: {}, bytes: new Uint8Array(0), error: String(error)});
    } finally {
        module.d88webFile = null;
        if (bytes !== 0) {
            module._free(bytes);
        }
    }
}

self.onmessage = (event) => {
    if (event.data.prepare) {
        load().catch(() => {
            // Said when a set is read.
        });
    } else if (event.data.sector) {
        readSector(event.data.sector);
    } else {
        readSet(event.data.items);
    }
};
